#include "ui/base/dv_tappable.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/v2/kit_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
class DialogV2Test : public KitFixture { };

DVDialogV2TextOptions textOptions(
    bool withCancel, std::optional<QString> cancelText = std::nullopt, bool isDanger = false)
{
    DVDialogV2TextOptions o;
    o.withCancel = withCancel;
    o.cancelText = cancelText;
    o.isDanger = isDanger;
    return o;
}
} // namespace

TEST_F(DialogV2Test, MessageAlignmentCountsUserPerceivedCharacters)
{
    const QString emoji15 = QString::fromUtf8("👍🏽").repeated(15); // four code units each
    struct Case {
        QString message;
        Qt::Alignment expected;
    };
    const Case cases[] = {
        { QString(15, 'a'), Qt::AlignHCenter },
        { QString(16, 'a'), Qt::AlignLeft },
        { emoji15, Qt::AlignHCenter },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DVDialogV2::textAlignFor(c.message), c.expected) << c.message.toStdString();
    // Message first, title second.
    std::unique_ptr<DVDialogV2> d(DVDialogV2::text("the message", "the title"));
    EXPECT_EQ(d->findChild<QLabel *>("dialog_v2_message")->text(), "the message");
    EXPECT_EQ(d->findChild<QLabel *>("dialog_v2_title")->text(), "the title");
}

TEST_F(DialogV2Test, ButtonBarLabelsAndWeightsFollowTheFlags)
{
    struct Case {
        DVDialogV2TextOptions options;
        bool cancelShown;
        QString confirm;
        int weight;
        bool danger;
    };
    const Case cases[] = {
        { textOptions(false), false, "Close", 400, false },
        { textOptions(true), true, "Confirm", 700, false },
        { textOptions(false, QStringLiteral("Back")), true, "Close", 700, false },
        { textOptions(true, std::nullopt, true), true, "Confirm", 400, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.confirm.toStdString());
        std::unique_ptr<DVDialogV2> d(DVDialogV2::text("m", "t", c.options));
        EXPECT_EQ(d->cancelButton() != nullptr, c.cancelShown);
        EXPECT_EQ(d->confirmButton()->text(), c.confirm);
        EXPECT_EQ(d->confirmButton()->style().weight, c.weight);
        EXPECT_EQ(d->confirmButton()->style().color == currentTheme().color(ColorRole::Error), c.danger);
    }
}

TEST_F(DialogV2Test, ConfirmClosesFirstThenRunsTheCallbackUnlessKept)
{
    int depthSeen = -1;
    DVDialogV2TextOptions o;
    o.onConfirm = [&] { depthSeen = nav->depth(); };
    auto task = DVDialogV2::show(home, DVDialogV2::text("m", "t", o));
    tap(find("confirm_delete_button"));
    EXPECT_EQ(depthSeen, 1);
    EXPECT_FALSE(awaitTask(std::move(task)).isValid());

    int runs = 0;
    DVDialogV2Options keep;
    keep.title = "t";
    keep.content = new QLabel("body");
    keep.keepDialogIfConfirm = true;
    keep.onConfirm = [&runs] { ++runs; };
    auto kept = DVDialogV2::show(home, new DVDialogV2(keep));
    tap(find("confirm_delete_button"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(nav->depth(), 2);
    nav->pop();
    awaitTask(std::move(kept));
}

// A message dialog is answered from the keyboard, however it was opened:
// Enter answers the button that has focus, confirm for a plain question but
// cancel for one whose confirm destroys something (a discard, a delete); Tab
// reaches the other; Esc cancels. The focused button is marked even when a
// click opened the dialog, so what Enter does is in sight.
TEST_F(DialogV2Test, AMessageDialogIsAnsweredByTheKeyboardStartingOnTheSafeAnswer)
{
    enum Keys { Enter, TabEnter, Esc };
    for (bool danger : { false, true }) {
        for (Keys keys : { Enter, TabEnter, Esc }) {
            SCOPED_TRACE(testing::Message() << (danger ? "danger " : "plain ")
                                            << (keys == Enter             ? "Enter"
                                                       : keys == TabEnter ? "Tab, Enter"
                                                                          : "Esc"));
            int confirmed = 0;
            int cancelled = 0;
            DVDialogV2TextOptions o = textOptions(true, std::nullopt, danger);
            o.onConfirm = [&confirmed] { ++confirmed; };
            // A given cancel action runs instead of the dialog's own closing.
            QPointer<DVDialogV2> held;
            o.onCancel = [&cancelled, &held] {
                ++cancelled;
                if (held)
                    held->close();
            };
            // Opened after a click, as from a row's delete button.
            QTest::mouseClick(home, Qt::LeftButton);
            DVDialogV2 *dialog = DVDialogV2::text("m", "t", o);
            held = dialog;
            auto task = DVDialogV2::show(home, dialog);
            const QString first = danger ? "dialog_v2_cancel_button" : "confirm_delete_button";
            const QString other = danger ? "confirm_delete_button" : "dialog_v2_cancel_button";
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == find(first); }))
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                : "none");
            auto *focused = qobject_cast<DVTappable *>(QApplication::focusWidget());
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(focused->showsFocusRing()) << "the button Enter answers is marked";
            if (keys == TabEnter) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), find(other));
            }
            QTest::keyClick(QApplication::focusWidget(), keys == Esc ? Qt::Key_Escape : Qt::Key_Return);
            awaitTask(std::move(task));
            const bool confirms = keys != Esc && danger == (keys == TabEnter);
            EXPECT_EQ(confirmed, confirms ? 1 : 0);
            EXPECT_EQ(cancelled, confirms ? 0 : 1);
            EXPECT_EQ(nav->depth(), 1);
        }
    }
}

TEST_F(DialogV2Test, BackgroundTapClosesOnlyDismissibleDialogs)
{
    for (bool dismissible : { true, false }) {
        SCOPED_TRACE(dismissible);
        DVDialogV2TextOptions o;
        o.dismissible = dismissible;
        auto task = DVDialogV2::show(home, DVDialogV2::text("message", "t", o));
        tapScrim();
        // A tap on the message counts like one on the page.
        tap(find("dialog_v2_message"));
        EXPECT_EQ(nav->depth(), dismissible ? 1 : 2);
        if (!dismissible)
            nav->pop();
        awaitTask(std::move(task));
    }
}

TEST_F(DialogV2Test, CancelRunsItsCallbackInsteadOfClosing)
{
    int cancels = 0;
    DVDialogV2TextOptions o = textOptions(true);
    o.onCancel = [&cancels] { ++cancels; };
    auto task = DVDialogV2::show(home, DVDialogV2::text("m", "t", o));
    tap(find("dialog_v2_cancel_button"));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(nav->depth(), 2);
    nav->pop();
    awaitTask(std::move(task));
}

TEST_F(DialogV2Test, TextFieldDialogHandsOverTheTypedTextOnConfirmAndEnter)
{
    QStringList got;
    auto task = showTextFieldDialogV2(home, QStringLiteral("Name"), QStringLiteral("old"), "placeholder",
        [&got](const QString &t) { got << t; });
    auto *field = find<QLineEdit>("dv_input_v2_field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "old");
    EXPECT_EQ(find("dialog_v2_cancel_button")->accessibleName(), "Cancel");
    QTest::keyClicks(field, "er");
    // Enter is the confirm button: it hands over the text and closes.
    QTest::keyClick(field, Qt::Key_Return);
    awaitTask(std::move(task));
    EXPECT_EQ(got, QStringList({ "older" }));
    EXPECT_EQ(nav->depth(), 1);

    auto tapped = showTextFieldDialogV2(
        home, std::nullopt, QStringLiteral("x"), "p", [&got](const QString &t) { got << t; });
    tap(find("confirm_delete_button"));
    awaitTask(std::move(tapped));
    EXPECT_EQ(got, QStringList({ "older", "x" }));

    // Cancel, by its button or Esc, hands over nothing.
    for (bool byEsc : { false, true }) {
        SCOPED_TRACE(byEsc ? "Esc" : "cancel button");
        auto cancelled = showTextFieldDialogV2(
            home, std::nullopt, std::nullopt, "p", [&got](const QString &t) { got << t; });
        if (byEsc) {
            auto *edit = find<QLineEdit>("dv_input_v2_field");
            ASSERT_NE(edit, nullptr);
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            tap(find("dialog_v2_cancel_button"));
        }
        awaitTask(std::move(cancelled));
        EXPECT_EQ(got.size(), 2);
        EXPECT_EQ(nav->depth(), 1);
    }
}

TEST_F(DialogV2Test, ConfirmCodeRunsTheCallbackOnlyAfterTheExactCode)
{
    int runs = 0;
    ConfirmCodeDialogV2Options o;
    o.msgPrefix = QStringLiteral("Clear book. ");
    o.codeSource = [] { return 4321; };
    showConfirmCodeDialogV2(
        home, [&runs] { ++runs; }, o);
    EXPECT_EQ(find<QLabel>("confirm_code_prompt")->text(),
        "Clear book. This is a dangerous operation. Please enter the confirmation code below:4321");
    auto *field = find<QLineEdit>("dv_input_v2_field");
    auto *error = find<QLabel>("confirm_code_error");
    for (const char *wrong : { "1234", "4321 " }) {
        SCOPED_TRACE(wrong);
        QTest::keyClicks(field, wrong);
        tap(find("confirm_delete_button"));
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(nav->depth(), 2);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), "Incorrect confirmation code!");
        EXPECT_EQ(field->text(), "");
    }
    QTest::keyClicks(field, "4321");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(nav->depth(), 1);
    pumpEvents(5);
}

TEST_F(DialogV2Test, ConfirmCodeCancelAndTheCodeRange)
{
    int runs = 0;
    showConfirmCodeDialogV2(home, [&runs] { ++runs; });
    EXPECT_NE(find<QLabel>("dialog_v2_title"), nullptr);
    EXPECT_EQ(find<QLabel>("dialog_v2_title")->text(), "Warning");
    tapScrim();
    EXPECT_EQ(nav->depth(), 2);
    tap(find("dialog_v2_cancel_button"));
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(runs, 0);
    for (int i = 0; i < 200; ++i) {
        const int code = drawConfirmCode();
        ASSERT_GE(code, 1000);
        ASSERT_LE(code, 9999);
    }
    pumpEvents(5);
}

namespace {
// Enter in the field is the confirm button: it confirms once and closes the
// dialog, unless the dialog is to stay.
TEST_F(DialogV2Test, EnterInTheInputConfirmsAndClosesUnlessKept)
{
    for (const bool kept : { false, true }) {
        SCOPED_TRACE(kept);
        TextEditingController text(QStringLiteral("12"));
        int confirms = 0;
        DVDialogV2::InputOptions in;
        in.controller = &text;
        in.keepDialogIfConfirm = kept;
        in.onConfirm = [&confirms] { ++confirms; };
        auto task = DVDialogV2::show(home, DVDialogV2::input(in));
        pumpEvents(3);
        auto *field = nav->top()->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(confirms, 1);
        EXPECT_EQ(nav->depth(), kept ? 2 : 1);
        if (kept)
            nav->pop();
        awaitTask(std::move(task));
    }
}
} // namespace

// A long message wraps inside the card and every line of it is shown,
// Chinese (breaks between any two characters) as well as English.
TEST_F(DialogV2Test, ALongMessageShowsEveryLineWideAndNarrow)
{
    // The upload tips: the Chinese full stop lands alone on a last line.
    const QString messages[] = {
        QString::fromUtf8("为确保软件的正常运行，请勿上传涉及色情、政治、暴力等任何违规内容的图片，否则我们将"
                          "会进行封号处理。"),
        QStringLiteral(
            "To ensure the normal operation of the software, do not upload any images that contain "
            "pornography, politics, violence, or any other prohibited content. Otherwise, your account "
            "will be suspended."),
    };
    for (const QSize size : { QSize(1400, 800), QSize(500, 900), QSize(360, 640) })
        for (const QString &message : messages) {
            SCOPED_TRACE(testing::Message() << size.width() << " " << message.left(6).toStdString());
            resizeWindow(size);
            auto task = DVDialogV2::show(home, DVDialogV2::text(message, QStringLiteral("Tips")));
            nav->top()->setProgress(1);
            pumpEvents(5);
            auto *label = nav->top()->findChild<QLabel *>(QStringLiteral("dialog_v2_message"));
            ASSERT_NE(label, nullptr);
            const QFontMetrics fm(label->font());
            const QRect needed = fm.boundingRect(
                label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.height(), label->contentsRect().height()) << "lines cut off";
            EXPECT_LE(needed.width(), label->contentsRect().width());
            EXPECT_TRUE(
                nav->top()->panelRect().contains(QRect(label->mapTo(nav->top(), QPoint()), label->size())));
            if (qEnvironmentVariableIsSet("DOVANE_SHOT_DIR"))
                host->grab().save(qEnvironmentVariable("DOVANE_SHOT_DIR")
                    + QStringLiteral("/dialog_%1_%2.png").arg(size.width()).arg(message.size()));
            nav->pop();
            awaitTask(std::move(task));
        }
}
