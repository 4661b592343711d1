/*
 * Helpers for dialogs around a server call: a loading note that removes only its own route, and
 * option rows that close their dialog before acting.
 */
#include "ui/common/manage_dialogs.h"

#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/dovane_dialog.h"

LoadingNote::LoadingNote(QWidget *context)
    : _open(std::make_shared<bool>(true))
    , _nav(Navigator::of(context))
{
    auto open = _open;
    // The callback holds the shared flag and not the note, so it can still run after the note is
    // gone.
    _route = showLoadingDialog(context, [open] { *open = false; });
}

void LoadingNote::close()
{
    // A second close does nothing, since the first one cleared the flag.
    if (*_open && _route && _nav)
        _nav->removeRoute(_route);
    *_open = false;
}

namespace {
class ManageOptionRow : public DVSimpleDialogOption {
public:
    ManageOptionRow(const QString &text, bool danger)
        : DVSimpleDialogOption(text, {}, true)
    {
        if (danger)
            setTextColor(roleColor(ColorRole::Error));
    }
};
} // namespace

DVSimpleDialogOption *manageOption(
    const QString &text, const QString &id, std::function<void()> run, bool danger)
{
    auto *row = new ManageOptionRow(text, danger);
    row->setSemantics(id, text);
    QPointer<QWidget> ref = row;
    row->setOnTap([ref, run] {
        // The dialog is closed first, so `run` can open a route of its own afterwards.
        if (ref)
            closeRouteOf(ref);
        if (run)
            run();
    });
    return row;
}
