// Qt's own texts in Romanian: the file dialog of the backup, the edit boxes' context menu and
// the standard buttons read in Romanian once the program's translation is installed (the test
// entry installs it as the program does).
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace {

QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    for (auto* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

TEST(RomanianTexts, FileDialogAndEditMenuReadInRomanian) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QStringList captions;
    for (auto* b : buttons->buttons())
        captions << b->text();
    EXPECT_TRUE(captions.contains("&Salveaza")) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains("Renunt")) << captions.join('|').toStdString();
    QStringList labels;
    for (auto* l : dialog.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("Cauta in:")) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("&Nume fisier:")) << labels.join('|').toStdString();

    QLineEdit edit;
    edit.setText("123");
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    EXPECT_EQ(actionTexts(menu.get()), (QStringList{"&Anuleaza", "&Refa", "&Taie", "&Copiaza",
                                                    "&Lipeste", "Sterge", "Selecteaza tot"}));
}

}  // namespace
