/*
 * Shows a searchable list of questions and answers with a way on to the forum. load() fetches the
 * entries into _all, setKeyword() stores the search text, and both end in rebuild(), which hands
 * the filtered entries to the model and decides whether spinner or list is seen. The delegate
 * reads the model's vector directly by row and draws cards, with heights that sizeHint() adds up
 * from the parts paint() draws. The row just past the last question is the submit card, a rule
 * that model, delegate and click handler share.
 */
#include "ui/feedback/guide_home_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/feedback/feedback_local.h"
#include "generated/l10n/s.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/row_click_list_view.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

// One row per question, and the submit card last while a search is typed.
class FaqListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // With 3 questions and a typed search this gives 4 rows, and row 3 is the submit card. A valid
    // parent gets 0 because the list is flat.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(faqs.size()) + (withSubmit ? 1 : 0);
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        if (i.row() < int(faqs.size()))
            return faqs[size_t(i.row())].title;
        return S::guide_submit();
    }
    // Both members change inside one reset, so the view cannot ask for a row that the old count
    // allowed and the new vector lacks.
    void set(std::vector<Faq> f, bool submit)
    {
        beginResetModel();
        faqs = std::move(f);
        withSubmit = submit;
        endResetModel();
    }
    std::vector<Faq> faqs;
    bool withSubmit = false;
};

namespace {
constexpr int kMargin = 12;
constexpr int kPad = 12;

// The huge height leaves the width as the sole limit, so the result is the full wrapped height.
int textHeight(const QString &text, const QFont &font, int width)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

class FaqDelegate : public QStyledItemDelegate {
public:
    FaqDelegate(FaqListModel *m, QObject *parent)
        : QStyledItemDelegate(parent)
        , _m(m)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // A floor of 200 keeps the text width from collapsing when the view hands over a narrow or
        // empty rect.
        const int w = std::max(200, o.rect.width());
        if (i.row() >= int(_m->faqs.size()))
            return QSize(w, 2 * kPad + 40 + kMargin);
        const Faq &f = _m->faqs[size_t(i.row())];
        const int badgeW = std::max(
            24, QFontMetrics(FeedbackV2Style::font(13, 700)).horizontalAdvance(S::guide_ic_ask()) + 12);
        // For a row 400 wide and a badge of 24 this is 400 - 24 - 24 - 24 - 12 = 316.
        const int textW = w - 2 * kMargin - 2 * kPad - badgeW - 12;
        // 6 is the drop of the title below the badge's top, and 9 is the 4 before and 5 after the
        // divider in paint(). A spacing changed there must change here too, or text is cut off or
        // leaves a hole.
        int h = 6 + textHeight(f.title, FeedbackV2Style::font(15, 700), textW) + 9;
        if (f.answer)
            h += textHeight(*f.answer, FeedbackV2Style::font(14, 400), textW) + 4;
        for (const QString &s : f.steps.value_or(QStringList()))
            h += textHeight(s, FeedbackV2Style::font(14, 400), textW - 12) + 4;
        if (f.url)
            h += QFontMetrics(FeedbackV2Style::font(14, 400)).height() + 4;
        return QSize(w, h + 2 * kPad + kMargin);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        const FeedbackV2Style s = FeedbackV2Style::current();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The gap lies at the bottom of the row's own rect, so the view needs no spacing of its
        // own.
        const QRect card = o.rect.adjusted(kMargin, 0, -kMargin, -kMargin);
        const bool focused = o.state & QStyle::State_HasFocus;
        if (i.row() >= int(_m->faqs.size())) {
            p->setPen(focused ? QPen(s.accent, 2) : Qt::NoPen);
            p->setBrush(FeedbackV2Style::withAlpha(s.guideSubmit, 0.10));
            // The inset of 1 keeps the outer half of the 2 wide focus line within the card.
            p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
            const QRect in = card.adjusted(kPad, kPad, -kPad, -kPad);
            p->setPen(s.guideSubmit);
            p->setFont(FeedbackV2Style::font(14, 700));
            // 44 is the 32 wide circle plus 12 of gap, and 20 is room for the arrow; the title
            // takes the upper half and the hint the lower.
            p->drawText(in.adjusted(44, 0, -20, -in.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                S::guide_submit());
            p->setFont(FeedbackV2Style::font(12, 400));
            p->drawText(in.adjusted(44, in.height() / 2, -20, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(S::guide_submit_hint(), Qt::ElideRight, in.width() - 64));
            p->setPen(QPen(s.guideSubmit, 2));
            p->drawEllipse(QRect(in.left(), in.center().y() - 16, 32, 32));
            p->drawLine(
                QPoint(in.left() + 16, in.center().y() - 7), QPoint(in.left() + 16, in.center().y() + 7));
            p->drawLine(QPoint(in.left() + 9, in.center().y()), QPoint(in.left() + 23, in.center().y()));
            p->drawLine(QPoint(in.right() - 8, in.center().y() - 5), QPoint(in.right() - 3, in.center().y()));
            p->drawLine(QPoint(in.right() - 3, in.center().y()), QPoint(in.right() - 8, in.center().y() + 5));
            p->restore();
            return;
        }
        const Faq &f = _m->faqs[size_t(i.row())];
        p->setPen(focused ? QPen(s.accent, 2) : Qt::NoPen);
        p->setBrush(s.cardBg);
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
        const QRect in = card.adjusted(kPad, kPad, -kPad, -kPad);
        p->setFont(FeedbackV2Style::font(13, 700));
        const int badgeW = std::max(24, QFontMetrics(p->font()).horizontalAdvance(S::guide_ic_ask()) + 12);
        const QRect badge(in.left(), in.top(), badgeW, 24);
        p->setPen(Qt::NoPen);
        p->setBrush(FeedbackV2Style::withAlpha(s.accent, 0.10));
        p->drawRoundedRect(badge, 12, 12);
        p->setPen(s.accent);
        p->drawText(badge, Qt::AlignCenter, S::guide_ic_ask());
        const int x = in.left() + badgeW + 12;
        const int w = in.right() - x;
        int y = in.top() + 6;
        p->setPen(s.text);
        const QFont titleFont = FeedbackV2Style::font(15, 700);
        p->setFont(titleFont);
        int h = textHeight(f.title, titleFont, w);
        p->drawText(QRect(x, y, w, h), Qt::TextWordWrap, f.title);
        y += h + 4;
        p->setPen(QPen(s.hairline, 1));
        p->drawLine(x, y, x + w, y);
        y += 5;
        const QFont body = FeedbackV2Style::font(14, 400);
        p->setFont(body);
        p->setPen(s.text);
        if (f.answer) {
            h = textHeight(*f.answer, body, w);
            p->drawText(QRect(x, y, w, h), Qt::TextWordWrap, *f.answer);
            y += h + 4;
        }
        for (const QString &step : f.steps.value_or(QStringList())) {
            h = textHeight(step, body, w - 12);
            const int lineH = QFontMetrics(body).height();
            p->setBrush(s.text);
            p->setPen(Qt::NoPen);
            // Centres the dot on the step's first text line: with a line height of 20 it spans y +
            // 8 to y + 12.
            p->drawRoundedRect(QRectF(x, y + lineH / 2.0 - 2, 4, 4), 2, 2);
            p->setPen(s.text);
            p->drawText(QRect(x + 12, y, w - 12, h), Qt::TextWordWrap, step);
            y += h + 4;
        }
        // The link itself is not drawn; the click handler opens it for the whole row.
        if (f.url) {
            p->setPen(s.accent);
            p->drawText(QRect(x, y, w, QFontMetrics(body).height()), Qt::AlignLeft, S::common_see_more());
        }
        p->restore();
    }

private:
    FaqListModel *_m;
};
} // namespace

GuideHomePage::GuideHomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("guide_home_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Created ahead of its place in the layout because the app bar needs it as scroll area.
    _list = new RowClickListView(this);
    _list->setObjectName(QStringLiteral("guide_faq_list"));
    DVAppBarOptions bar;
    bar.title = S::feedback_title();
    bar.centerTitle = true;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    SimpleBarActionOptions mine;
    mine.title = S::feedback_mine();
    mine.tooltips = S::feedback_list_all();
    mine.semanticsIdentifier = QStringLiteral("guide_open_forum");
    bar.actions << new DVAppBarAction([this] { openForum(); }, mine);
    column->addWidget(DVAppBar::build(bar, this));

    _search = new TextEditingController({}, this);
    SearchWidgetInListOptions so;
    so.hint = S::guide_search();
    so.controller = _search;
    so.fieldIdentifier = QStringLiteral("guide_search_field");
    so.onChanged = [this](const QString &t) { setKeyword(t); };
    column->addWidget(new SearchWidgetInList(so, this));

    _spinner = new ActivityIndicator(10, {}, this);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    // A failed load says why in the page and offers it again.
    _error = new ServerUnreachableNotice(this, ServerUnreachableNotice::Kind::Read);
    QPointer<GuideHomePage> self = this;
    // Nothing here hides the notice during a retry; load() hides it on success or gives it the new
    // message on failure.
    _error->setRetry([self] {
        if (!self)
            return;
        self->_loading = true;
        self->rebuild();
        fireAndForget(self->load(), "faq load");
    });
    column->addWidget(_error);

    _model = new FaqListModel(this);
    _list->setModel(_model);
    _list->setItemDelegate(new FaqDelegate(_model, _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    _list->onClick = [this](int row, QPoint) {
        if (row >= int(_model->faqs.size())) {
            openForum();
            return;
        }
        // f refers into the model's vector, which the next search replaces, so link and title are
        // handed to the coroutine as its own copies.
        const Faq &f = _model->faqs[size_t(row)];
        if (f.url)
            fireAndForget(
                [](QString url, QString title) -> QCoro::Task<> {
                    auto opening = AppGotoActions::open(url, title);
                    co_await std::move(opening);
                }(*f.url, f.title),
                "faq link");
    };
    // Activation, such as Enter on the focused row, takes the same path as a click.
    connect(
        _list, &QListView::activated, this, [this](const QModelIndex &i) { _list->onClick(i.row(), {}); });
    column->addWidget(_list, 1);
    rebuild();
    fireAndForget(load(), "faq load");
}

QCoro::Task<> GuideHomePage::load()
{
    // The page may be closed while the request runs, so no member may be touched after the await
    // until self is checked.
    QPointer<GuideHomePage> self = this;
    auto loading = FaqSource::load();
    auto result = co_await std::move(loading);
    if (!self)
        co_return;
    _loading = false;
    // A failure leaves _all as it was; rebuild() keeps the list hidden while the notice is up.
    if (!result.ok()) {
        _error->showLoadFailedWith(S::feedback_load_failed(result.failure().message));
    } else {
        _error->hide();
        _all = std::move(result).value();
    }
    rebuild();
}

std::vector<Faq> GuideHomePage::shown() const
{
    return FaqSource::filter(_all, _keyword);
}

void GuideHomePage::setKeyword(const QString &text)
{
    // Trimming makes a search of blanks count as none, so it does not bring up the submit card.
    _keyword = text.trimmed();
    rebuild();
}

void GuideHomePage::rebuild()
{
    _spinner->setVisible(_loading);
    // isHidden() reports the notice's own flag, so this also holds before the page is on screen,
    // where isVisible() would be false.
    _list->setVisible(!_loading && _error->isHidden());
    _model->set(shown(), !_keyword.isEmpty());
}

void GuideHomePage::openForum()
{
    // The entry page applies the server's mode (or its notice) before the list.
    NamedRoutes::push(Routes::kFeedbackEntry, {}, this);
}

// The list is transparent, so this fill is what shows between the cards.
void GuideHomePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Canvas));
}
