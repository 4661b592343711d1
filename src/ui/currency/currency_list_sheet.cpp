#include "ui/currency/currency_list_sheet.h"

#include "core/async/fire_and_forget.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/currency/currency_list_view.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

CurrencyListSheet::CurrencyListSheet(QString title, ChooseCallback onChoose, CurrencyListModel::Kind kind,
    QString semanticsIdentifier, QWidget *parent)
    : QWidget(parent)
    , _onChoose(std::move(onChoose))
    , _presenter(new CurrencyManagePresenterImpl(nullptr, this))
    , _model(new CurrencyListModel(kind, this))
{
    setObjectName(semanticsIdentifier);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 8, 16, 8);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("currency_sheet_title"));
    titleLabel->setFont(TextStyle { 18, 600, {} }.font());
    bindThemePalette(
        titleLabel, { { QPalette::WindowText, [](const AppTheme &t) { return primaryTextColorV2(t); } } });
    header->addWidget(titleLabel, 1);
    _actions = new QWidget(this);
    auto *actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(12);
    header->addWidget(_actions);
    column->addLayout(header);

    auto *body = new QWidget(this);
    _stack = new QStackedLayout(body);
    _list = new CurrencyListView(_model, semanticsIdentifier + QStringLiteral("_list"), body);
    _empty = new QLabel(S::common_no_data(), body);
    _empty->setObjectName(QStringLiteral("currency_sheet_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    bindThemePalette(
        _empty, { { QPalette::WindowText, [](const AppTheme &t) { return tertiaryTextColorV2(t); } } });
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    _stack->setCurrentWidget(_empty);
    column->addWidget(body, 1);

    connect(_list, &CurrencyListView::chosen, this, [this](int row) {
        if (row < 0 || row >= _model->rowCount() || !_onChoose)
            return;
        // Copied first: the callback may close and delete the sheet.
        const Currency picked = _model->at(row);
        const ChooseCallback choose = _onChoose;
        choose(picked);
    });
}

CurrencyListSheet::~CurrencyListSheet()
{
    dispose();
}

bool CurrencyListSheet::emptyHintShown() const
{
    return _stack->currentWidget() == _empty;
}

void CurrencyListSheet::addTitleAction(
    const QString &text, const QString &semanticsIdentifier, std::function<void()> onTap)
{
    auto *button = DVButtonV2::label(text, std::move(onTap), DVButtonV2Size::h28);
    button->setObjectName(semanticsIdentifier);
    button->setAccessibleName(text);
    _actions->layout()->addWidget(button);
}

void CurrencyListSheet::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_started)
        return;
    _started = true;
    initState();
    fireAndForget(reload(), "CurrencyListSheet.reload");
}

void CurrencyListSheet::showRows(std::vector<Currency> rows)
{
    _model->setRows(std::move(rows));
    _stack->setCurrentWidget(_model->rowCount() > 0 ? static_cast<QWidget *>(_list) : _empty);
}

QCoro::Task<> CurrencyListSheet::onGetData(std::optional<std::vector<Currency>> list)
{
    if (list)
        showRows(std::move(*list));
    co_return;
}

QCoro::Task<> CurrencyListSheet::reload()
{
    QPointer<CurrencyListSheet> self = this;
    const quint64 serial = ++_loadSerial;
    std::optional<std::vector<Currency>> local = co_await loadFromDB();
    if (!self || serial != _loadSerial)
        co_return;
    co_await onGetData(std::move(local));
    if (!self || serial != _loadSerial)
        co_return;
    const bool refresh = co_await _presenter->needRefresh();
    if (!self || serial != _loadSerial)
        co_return;
    if (refresh) {
        std::optional<std::vector<Currency>> remote = co_await loadFromAPI();
        if (!self || serial != _loadSerial)
            co_return;
        co_await onGetData(std::move(remote));
        if (!self)
            co_return;
    }
    emit loaded();
}

OverlayOptions CurrencyListSheet::overlayOptions(const QString &route)
{
    OverlayOptions o;
    o.routeName = route;
    o.contentPaintsPanel = true;
    o.sheetHeightRange = std::pair(0.4, 0.8);
    return o;
}

void CurrencyListSheet::paintEvent(QPaintEvent *)
{
    // The sheet paints its own panel, rounded at the top.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cardBgColorV2(currentTheme()));
    const double r = KitStyles::kSheetRadius;
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
}
