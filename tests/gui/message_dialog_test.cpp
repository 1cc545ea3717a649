/*
 * Tests MessageDialog, which shows a title, a message and up to four buttons named BE1 to BE4,
 * picked by a bit mask, and returns a code for the answer. Each test drives the dialog through
 * whileModal: one lambda makes the blocking ask or helper call, and the other acts on the dialog
 * by clicks or keys while it is modal. The codes seen throughout are DA 6, NU 7, RENUNT 2 and OK
 * 1. Beyond the buttons, the tests cover the HTML built from message text with bold markers, the
 * caption, icon and colours chosen by kind, and the named helper calls. They also cover answering
 * over a form that is busy under a progress window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <vector>

#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui_events.h"

namespace {

using rarove::gui::GradientBand;
using rarove::gui::MessageDialog;
using rarove::gui::StyledButton;
using rarove::test::clickMouse;
using rarove::test::pressKey;
using rarove::test::whileModal;

// Finds a StyledButton by object name; a miss is reported with the name, and nullptr comes back.
StyledButton* button(QWidget& dialog, const char* name) {
    auto* b = dialog.findChild<StyledButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// One button expected to show: its object name, caption and left x.
struct Shown {
    const char* name;
    const char* caption;
    int x;
};

// set is the button mask given to ask. As the cases show, 1 shows BE1 (DA), 2 BE2 (NU), 4 BE4 (OK)
// and 8 BE3 (RENUNT). result is the code ask returns.
struct ClickCase {
    int set;
    std::vector<Shown> shown;  // in order, every other button hidden
    const char* click;
    int result;
};

TEST(MessageDialog, ButtonsAreSpreadEvenlyAndAnswerWithTheirCodes) {
    // The positions work out as equal gaps on a 342-pixel row of 73-pixel buttons. Four buttons
    // take 292, leaving five gaps of 10, so x is 10, 93, 176 and 259. Two leave three gaps of
    // about 65, giving 65 and 203, and a single button sits at 134.
    const std::vector<Shown> yesNo = {{"BE1", "DA", 65}, {"BE2", "NU", 203}};
    const std::vector<Shown> all = {
        {"BE1", "DA", 10}, {"BE2", "NU", 93}, {"BE3", "RENUNT", 176}, {"BE4", "OK", 259}};
    // Each case clicks one button and expects its code: DA 6, NU 7, RENUNT 2, OK 1; set 15 shows
    // all four buttons.
    const std::vector<ClickCase> cases = {
        {3, yesNo, "BE1", 6},
        {3, yesNo, "BE2", 7},
        {4, {{"BE4", "OK", 134}}, "BE4", 1},
        {15, all, "BE1", 6},
        {15, all, "BE2", 7},
        {15, all, "BE3", 2},
        {15, all, "BE4", 1},
        // "RENUNT" comes before "OK" whatever the bit values.
        {12, {{"BE3", "RENUNT", 65}, {"BE4", "OK", 203}}, "BE4", 1},
        {9, {{"BE1", "DA", 65}, {"BE3", "RENUNT", 203}}, "BE3", 2},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << ", click " << c.click);
        MessageDialog dialog;
        // whileModal runs the first lambda once the dialog is modal and returns what the blocking
        // ask in the second lambda returns.
        const int result = whileModal(
            [&](QDialog& d) {
                EXPECT_EQ(&d, &dialog);
                EXPECT_EQ(d.width(), MessageDialog::kWidth);
                int visible = 0;
                for (const char* name : {"BE1", "BE2", "BE3", "BE4"})
                    if (button(d, name)->isVisible()) ++visible;
                EXPECT_EQ(visible, static_cast<int>(c.shown.size()));
                for (const Shown& s : c.shown) {
                    StyledButton* b = button(d, s.name);
                    EXPECT_TRUE(b->isVisible()) << s.name;
                    EXPECT_EQ(b->text(), QString::fromLatin1(s.caption));
                    EXPECT_EQ(b->x(), s.x) << s.name;
                    EXPECT_EQ(b->width(), 73);
                }
                clickMouse(button(d, c.click));
            },
            [&] { return dialog.ask("Titlu", "Text", c.set, MessageDialog::Confirmation); });
        EXPECT_EQ(result, c.result);
    }
}

struct KeyCase {
    int set;
    std::vector<int> keys;
    int result;
};

TEST(MessageDialog, KeysAnswerEscapeAsRenuntAndEnterWithTheFirstButton) {
    // Escape answers 2 even when RENUNT is not among the buttons, as with set 3. Enter presses the
    // first button shown: DA for 3, OK for 4, and RENUNT for 12, since RENUNT comes before OK. In
    // set 15, three Tabs from DA reach OK.
    const std::vector<KeyCase> cases = {
        {3, {Qt::Key_Escape}, 2},
        {15, {Qt::Key_Escape}, 2},
        {3, {Qt::Key_Return}, 6},
        {3, {Qt::Key_Enter}, 6},
        {4, {Qt::Key_Return}, 1},
        {12, {Qt::Key_Return}, 2},
        // Tab moves along the buttons, and Enter presses the one that has the focus.
        {3, {Qt::Key_Tab, Qt::Key_Return}, 7},
        {15, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << ", " << c.keys.size() << " keys");
        MessageDialog dialog;
        const int result = whileModal(
            [&](QDialog& d) {
                for (int key : c.keys)
                    pressKey(&d, key);
            },
            [&] { return dialog.ask("Titlu", "Continuam?", c.set, MessageDialog::Warning); });
        EXPECT_EQ(result, c.result);
    }
}

TEST(MessageDialog, ClosingTheWindowAnswersRenunt) {
    MessageDialog dialog;
    // Closing the window without pressing any button answers 2.
    const int result = whileModal([](QDialog& d) { d.close(); },
                                  [&] { return dialog.ask("Titlu", "Text", 3, 3); });
    EXPECT_EQ(result, 2);
}

TEST(MessageDialog, EmptyButtonSetAnswersRenuntWithoutShowing) {
    // 0 sets no bit and 16 sets none of 1, 2, 4 or 8, so ask returns 2 at once and the dialog is
    // never run or shown.
    for (int set : {0, 16}) {
        MessageDialog dialog;
        bool shown = false;
        // finished would fire had the dialog been run, and the checks below require that it did
        // not.
        QObject::connect(&dialog, &QDialog::finished, [&] { shown = true; });
        EXPECT_EQ(dialog.ask("Titlu", "Text", set, MessageDialog::Error), 2) << set;
        EXPECT_FALSE(shown) << set;
        EXPECT_FALSE(dialog.isVisible()) << set;
    }
}

TEST(MessageDialog, EveryCallStartsFromScratch) {
    // An answer given to one message must not carry over to the next one.
    MessageDialog dialog;
    // One MessageDialog is reused for three calls: DA clicked, then Escape with all buttons, then
    // Enter with only OK. In the last call, BE1 must be hidden again and BE4 must be the default.
    EXPECT_EQ(whileModal([](QDialog& d) { clickMouse(button(d, "BE1")); },
                         [&] { return dialog.ask("Unu", "Text", 3, 3); }),
              6);
    EXPECT_EQ(whileModal([](QDialog& d) { pressKey(&d, Qt::Key_Escape); },
                         [&] { return dialog.ask("Doi", "Text", 15, 3); }),
              2);
    EXPECT_EQ(whileModal(
                  [](QDialog& d) {
                      EXPECT_FALSE(button(d, "BE1")->isVisible());
                      EXPECT_TRUE(button(d, "BE4")->isDefault());
                      pressKey(&d, Qt::Key_Return);
                  },
                  [&] { return dialog.ask("Trei", "Text", 4, 1); }),
              1);
}

struct Paragraph {
    QString text;
    bool bold;
};

// Parses the HTML into text blocks and checks that each is horizontally centred. A block counts as
// bold by the weight of its last fragment, since the inner loop overwrites bold at each fragment;
// a block with no fragments counts as not bold.
std::vector<Paragraph> paragraphs(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    std::vector<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignHCenter) << b.text().toStdString();
        bool bold = false;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
        out.push_back({b.text(), bold});
    }
    return out;
}

TEST(MessageDialog, MessageLinesAreCentredAndMarkersSwitchBold) {
    struct Case {
        QString text;
        std::vector<Paragraph> lines;
    };
    // Character 1 switches bold on and character 2 switches it off, while "\r", "\r\n" and "\n"
    // each end a line.
    const QChar on(1), off(2);
    const std::vector<Case> cases = {
        {QString(on) + "ATENTIE!\r" + off + "Prin restaurare se pierd datele existente! Continuam?",
         {{"ATENTIE!", true}, {"Prin restaurare se pierd datele existente! Continuam?", false}}},
        {"O singura linie", {{"O singura linie", false}}},
        // Bold stays on until a line carries the character 2.
        {QString(on) + "Unu\rDoi\r" + off + "Trei\rPatru",
         {{"Unu", true}, {"Doi", true}, {"Trei", false}, {"Patru", false}}},
        // CR LF is one break and the LF never shows.
        {"Suma totala incasata trebuie sa fie 100!\r\nAcum aveti suma 90.",
         {{"Suma totala incasata trebuie sa fie 100!", false}, {"Acum aveti suma 90.", false}}},
        {"Linia 1\nLinia 2", {{"Linia 1", false}, {"Linia 2", false}}},
        // Message text is shown as it is, never read as markup.
        {"<b>a</b> & <i>b</i>", {{"<b>a</b> & <i>b</i>", false}}},
        {"Doua  spatii", {{"Doua  spatii", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // messageHtml is static, so the text conversion is checked without any dialog.
        const auto got = paragraphs(MessageDialog::messageHtml(c.text));
        ASSERT_EQ(got.size(), c.lines.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.lines[i].text) << i;
            EXPECT_EQ(got[i].bold, c.lines[i].bold) << i;
        }
    }
}

TEST(MessageDialog, DialogShowsTitleAndMessageAndWrapsLongLines) {
    // Five repeats of one sentence make a single line much wider than the dialog, to force
    // wrapping.
    const QString longLine =
        QString("Baza de date nu a putut fi deschisa din dosarul ales. ").repeated(5);
    MessageDialog dialog;
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Restaurare");
            auto* text = d.findChild<QLabel*>("Mesaj");
            const auto lines = paragraphs(text->text());
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_TRUE(lines[0].bold);
            EXPECT_EQ(lines[1].text, longLine);
            // The window keeps its width; the long line wraps onto several rows.
            EXPECT_EQ(d.width(), MessageDialog::kWidth);
            // The message label's right edge must stay within the dialog's width.
            EXPECT_LE(text->geometry().right(), d.width());
            EXPECT_GT(text->height(), 4 * text->fontMetrics().height());
            pressKey(&d, Qt::Key_Escape);
        },
        [&] {
            // The title, then a bold ATENTIE! line and the long line, with DA and NU only (set 3)
            // and kind 0.
            return dialog.ask("Restaurare", QString(QChar(1)) + "ATENTIE!\r" + QChar(2) + longLine,
                              3, 0);
        });
}

TEST(MessageDialog, KindChoosesCaptionIconAndColours) {
    struct Case {
        int kind;
        const char* caption;
        const char* from;
        const char* to;
        const char* face;
        const char* pressed;
        const char* hot;
        const char* light;
        const char* shadow;
    };
    // Colours as the screen shows them (#RRGGBB).
    const Case error{1,         "Eroare",  "#ffd5d5", "#ff0000", "#ff0000",
                     "#a60000", "#ff9b9b", "#ffd9d9", "#ffffff"};
    // Kinds 0 to 3 each have their own caption and colours, while 5 and -1 get the same look as
    // kind 1, Eroare.
    const std::vector<Case> cases = {
        {0, "Atentie !", "#b7b18a", "#383623", "#2c291b", "#070705", "#737753", "#dedfd2",
         "#000000"},
        error,
        {2, "Informatie", "#e1defa", "#0000bb", "#0000ff", "#000093", "#9d9dff", "#dfdfff",
         "#ffffff"},
        {3, "Confirmare", "#81a2d3", "#365f9c", "#3966a8", "#000093", "#7196ce", "#ecf1f9",
         "#000000"},
        {5, error.caption, error.from, error.to, error.face, error.pressed, error.hot, error.light,
         error.shadow},
        {-1, error.caption, error.from, error.to, error.face, error.pressed, error.hot, error.light,
         error.shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        MessageDialog dialog;
        whileModal(
            [&](QDialog& d) {
                EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.caption));
                // Every kind puts a 32 by 32 icon in the Icon label.
                const QPixmap icon = d.findChild<QLabel*>("Icon")->pixmap();
                EXPECT_FALSE(icon.isNull());
                EXPECT_EQ(icon.deviceIndependentSize().toSize(), QSize(32, 32));
                // Both gradient bands, Sus and Jos, use the same pair of colours.
                for (const char* band : {"Sus", "Jos"}) {
                    auto* g = d.findChild<GradientBand*>(band);
                    ASSERT_NE(g, nullptr);
                    EXPECT_EQ(g->fromColor().name(), c.from) << band;
                    EXPECT_EQ(g->toColor().name(), c.to) << band;
                }
                // All four buttons carry the kind's colours, whether visible or not.
                for (const char* name : {"BE1", "BE2", "BE3", "BE4"}) {
                    const auto& colors = button(d, name)->colors();
                    EXPECT_EQ(colors.face.name(), c.face) << name;
                    EXPECT_EQ(colors.pressed.name(), c.pressed) << name;
                    EXPECT_EQ(colors.hot.name(), c.hot) << name;
                    EXPECT_EQ(colors.light.name(), c.light) << name;
                    EXPECT_EQ(colors.shadow.name(), c.shadow) << name;
                }
                pressKey(&d, Qt::Key_Escape);
            },
            [&] { return dialog.ask("Titlu", "Text", 15, c.kind); });
    }
}

TEST(MessageDialog, NamedCombinations) {
    struct Case {
        const char* name;
        std::function<int()> call;  // the helper's answer as a result code
        const char* caption;
        int set;
    };
    // Maps a helper's bool answer to 6 for yes and 0 for no, so it can be compared with a result
    // code.
    const auto asCode = [](bool yes) { return yes ? 6 : 0; };
    // The message helpers return nothing, so their cases return 1, the OK code; set 4 means OK
    // alone and set 3 means DA and NU.
    const std::vector<Case> cases = {
        {"error message",
         [] {
             MessageDialog::errorMessage("T", "x");
             return 1;
         },
         "Eroare", 4},
        {"information message",
         [] {
             MessageDialog::informationMessage("T", "x");
             return 1;
         },
         "Informatie", 4},
        {"warning message",
         [] {
             MessageDialog::warningMessage("T", "x");
             return 1;
         },
         "Atentie !", 4},
        {"confirmation question",
         [&] { return asCode(MessageDialog::confirmationQuestion("T", "x")); }, "Confirmare", 3},
        {"warning question", [&] { return asCode(MessageDialog::warningQuestion("T", "x")); },
         "Atentie !", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first button shown answers: "OK" for messages, "DA" for questions.
        const int answer = whileModal(
            [&](QDialog& d) {
                EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.caption));
                EXPECT_EQ(button(d, "BE1")->isVisible(), (c.set & 1) != 0);
                EXPECT_EQ(button(d, "BE2")->isVisible(), (c.set & 2) != 0);
                EXPECT_FALSE(button(d, "BE3")->isVisible());
                EXPECT_EQ(button(d, "BE4")->isVisible(), (c.set & 4) != 0);
                clickMouse(button(d, c.set == 4 ? "BE4" : "BE1"));
            },
            c.call);
        EXPECT_EQ(answer, c.set == 4 ? 1 : 6);
    }
    // Anything but "DA" is a no.
    EXPECT_FALSE(whileModal([](QDialog& d) { pressKey(&d, Qt::Key_Escape); },
                            [] { return MessageDialog::confirmationQuestion("T", "x"); }));
    // NU, like Escape above, makes a question helper return false.
    EXPECT_FALSE(whileModal([](QDialog& d) { clickMouse(button(d, "BE2")); },
                            [] { return MessageDialog::warningQuestion("T", "x"); }));
}

TEST(MessageDialog, AnswersEvenWhenItsFormIsBusyUnderTheProgressWindow) {
    // A failure in the middle of long work is reported over the disabled form.
    QWidget form;
    form.setGeometry(100, 100, 400, 300);
    form.show();
    rarove::gui::ProgressWindow progress;
    // The progress window covers the form before the message is asked, and it is removed only
    // after the answer.
    progress.showOver(&form);
    const int answer = whileModal(
        [](QDialog& d) {
            // The dialog must stay enabled so that its button can be clicked while the form is
            // busy.
            EXPECT_TRUE(d.isEnabled());
            clickMouse(button(d, "BE1"));
        },
        [&] { return MessageDialog::message("Verificare", "Continuam?", 3, 0, &form); });
    progress.hideFrom(&form);
    EXPECT_EQ(answer, 6);
}

}  // namespace
