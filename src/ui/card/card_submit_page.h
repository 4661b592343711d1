#pragma once

#include "bean/card.h"
#include "core/card/submit_card_presenter_impl.h"

#include <QWidget>

#include <optional>

class DVInputV2;
class ImagePanelWidget;
class QLabel;
class TextEditingController;

// Adds a card or changes one: type, bank (or brokerage firm), number,
// holder, remark and photos. Photos go with the card only while the type
// shows the image row.
class CardSubmitPage : public QWidget, public SubmitCardView {
    Q_OBJECT
public:
    explicit CardSubmitPage(std::optional<Card> initCard = std::nullopt, QWidget *parent = nullptr);
    ~CardSubmitPage() override;

    void onSubmitFinished(bool success) override;

    // Makes the type current and re-formats the number for it.
    void setType(int type);
    int type() const { return _type; }
    bool saving() const { return _saving; }
    bool isEdit() const { return _initCard.has_value(); }
    bool showsImageRow() const { return _type != 1; }
    // The card the form describes now; none when a field fails (its
    // message shows under it).
    std::optional<Card> buildCard();
    void _onSave();
    void refreshCardNo();
    void _showTypeList();

    DVInputV2 *nameField() const { return _name; }
    DVInputV2 *numberField() const { return _number; }
    DVInputV2 *holderField() const { return _holder; }
    DVInputV2 *remarkField() const { return _remark; }
    ImagePanelWidget *imagePanel() const { return _panel; }
    QWidget *imageRow() const { return _imageRow; }
    QWidget *warning() const { return _warning; }
    QLabel *errorOf(DVInputV2 *field) const;
    SubmitCardPresenterImpl *presenter() const { return _presenter; }

private:
    void relayoutForType();
    void toggleImagePanel();

    std::optional<Card> _initCard;
    SubmitCardPresenterImpl *_presenter;
    int _type = 0;
    bool _saving = false;
    bool _panelOpen = false;
    TextEditingController *_nameText;
    TextEditingController *_numberText;
    TextEditingController *_holderText;
    TextEditingController *_remarkText;
    DVInputV2 *_name = nullptr;
    DVInputV2 *_number = nullptr;
    DVInputV2 *_holder = nullptr;
    DVInputV2 *_remark = nullptr;
    QLabel *_typeValue = nullptr;
    QList<QLabel *> _errors;
    QWidget *_imageRow = nullptr;
    QLabel *_imageIndicator = nullptr;
    ImagePanelWidget *_panel = nullptr;
    QWidget *_warning = nullptr;
    QWidget *_save = nullptr;
};
