// One declaration page of the household register (pages 1 to 11): its boxes laid out as
// the page's table, generated from the page's field list, the "Val. impozab." previews of
// the building pages, the natural and legal person panels, and the panel Modi<p> with
// "Memoreaza modificarile" and "Anuleaza modificarile", shown while the page has unsaved
// changes. Loading and saving are the register's: the page only shows values.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "register/pages.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace rarove::gui {

class DeclarationPage : public QWidget {
    Q_OBJECT
public:
    // "Val. impozab." of a building (annex false) or annex: area, material index, zone, rank.
    using PreviewFn = std::function<std::string(bool annex, const std::string& area, int material,
                                                const std::string& zone, const std::string& rank)>;

    explicit DeclarationPage(int page, QWidget* parent = nullptr);

    int page() const { return page_; }

    // Fills the boxes (fields the values do not name keep theirs); the page is then clean.
    void setValues(const reg::PageValues& values);
    // Every field of the page as its box shows it.
    reg::PageValues values() const;

    bool modified() const { return modified_; }
    void setModified(bool modified);

    // The box of a field of the page's table (any letter case), or null.
    QWidget* control(std::string_view field) const;

    // Pages 2 and 3: the value panel for a legal person, the area panel otherwise.
    void setLegalPerson(bool legal);
    bool legalPerson() const { return legal_; }
    void setPreview(PreviewFn preview) { preview_ = std::move(preview); }
    // Recomputes every "Val. impozab." box of the page.
    void refreshPreviews();

    // The area under the page's boxes where the register adds more (page 5's vehicle
    // details).
    QVBoxLayout* extraArea() const { return extra_; }

    QPushButton* saveButton() const { return save_; }
    QPushButton* discardButton() const { return discard_; }

signals:
    void saveRequested();
    void discardRequested();
    void modifiedChanged(bool modified);

private:
    friend class PageBuilder;
    void edited();

    int page_;
    bool modified_ = false;
    bool filling_ = false;
    bool legal_ = false;
    std::map<std::string, QWidget*> controls_;  // by field name, upper case
    std::map<std::string, QLineEdit*> previews_;
    QWidget* naturalPanel_ = nullptr;
    QWidget* legalPanel_ = nullptr;
    QFrame* modi_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* discard_ = nullptr;
    QVBoxLayout* extra_ = nullptr;
    PreviewFn preview_;
};

// The control name a field's box carries on page p ("EC1ZA" for L1A on page 1).
std::string pageControlName(int page, std::string_view field);

}  // namespace rarove::gui
