// The documents as a word processor renders them: generated notices, a certificate, every
// default template, and the default templates once re-saved by the word processor and
// merged again, converted to PDF by LibreOffice and read back as text. LibreOffice runs
// twice for the whole test (each run costs seconds): once to re-save the templates, once
// to convert every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/text.h"
#include "docs/default_templates.h"
#include "docs/docs_fixture.h"
#include "docs/notices.h"
#include "docs/taxpayer_documents.h"
#include "support/process.h"

namespace rarove::docs::test {
namespace {

namespace fs = std::filesystem;

const char* const kSoffice = "/usr/bin/soffice";

// Converts the files into `folder` with the filter (pdf, rtf); one LibreOffice run.
void convert(const fs::path& profile, const std::string& filter, const fs::path& folder,
             const std::vector<fs::path>& files) {
    std::vector<std::string> args = {
        "--headless",   "-env:UserInstallation=file://" + profile.string(),
        "--convert-to", filter,
        "--outdir",     folder.string()};
    for (const auto& f : files)
        args.push_back(f.string());
    const auto r = rarove::test::run(kSoffice, args);
    ASSERT_EQ(r.status, 0) << r.err;
}

int pages(const fs::path& pdf) {
    const auto r = rarove::test::run("/usr/bin/pdfinfo", {pdf.string()});
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
    return std::stoi(m[1]);
}

// The text of a PDF with every run of white space made one space.
std::string text(const fs::path& pdf) {
    const auto r = rarove::test::run("/usr/bin/pdftotext", {pdf.string(), "-"});
    return std::regex_replace(r.out, std::regex("\\s+"), " ");
}

const std::regex kPlaceholder("\\[[A-Za-z]+[0-9]*\\]");
// The name as typed: braces, a backslash word, S and T with cedilla.
const std::string kName =
    "Pop {Ana}\\par Z \xC5\x9E"
    "tefan \xC5\xA2u\xC5\xA3u";
// As printed: braces become parentheses, the rest literally.
const std::string kPrintedName =
    "Pop (Ana)\\par Z \xC5\x9E"
    "tefan \xC5\xA2u\xC5\xA3u";

using Rendered = DocsFolder;

TEST_F(Rendered, DocumentsAsTheWordProcessorShowsThem) {
    if (!fs::exists(kSoffice)) GTEST_SKIP() << "LibreOffice (libreoffice-writer-nogui) is missing";
    const auto work = dir / "render";
    fs::create_directories(work);

    // A household with four tax lines of three details each, three fees and three debits,
    // on one page; two more pages; a credit skipped.
    household(1, "DEAL", "1", kName, "2800101221144");
    household(2, "DEAL", "2", "Ion Dan");
    household(3, "DEAL", "3", "Credit Mare");
    household(4, "DEAL", "4", "SC Lemn SRL", "4221306", "JURIDICA");
    std::int64_t id = 0;
    for (int kind = 0; kind < 4; ++kind) {
        const std::string group(app::kTaxKinds[static_cast<std::size_t>(kind)]);
        balance(++id, 1, group, 100, 100, 10);
        for (int d = 1; d <= 3; ++d)
            db().execute(
                "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, GRUPA, DENUM, CANT, UM) "
                "VALUES (?, 1, 'DEAL', ?, ?, ?, 'mp')",
                {id * 10 + d, group, "Element " + std::to_string(d) + " " + group, 100.5 * d});
    }
    for (int f = 1; f <= 3; ++f) {
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, GRUPA, DENUM, DOCJUS, DINDATA, SUMA, REST, "
            "REDUC) VALUES (?, 1, 'DEAL', 'Paza', ?, ?, '2010-02-01', 10, 0, 0)",
            {std::int64_t{100 + f}, "Taxa " + std::to_string(f), "HCL " + std::to_string(f)});
        db().execute(
            "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, DOCJUS, CATEG, DENUM, DINDATA, PENDATA, "
            "SUMAC) VALUES (?, 1, 'Inchiriere', ?, 'Vanzare', ?, '2010-01-15', '2010-02-15', 100)",
            {std::int64_t{f}, "Contract " + std::to_string(f), "Chirie " + std::to_string(f)});
    }
    balance(++id, 2, "Impozit pe cladiri", 200, 200, 20);
    balance(++id, 3, "Impozit pe cladiri", 200, 200, 0, 0, 900);
    balance(++id, 4, "Impozit pe cladiri", 300, 300, 30);

    NoticeRequest request;
    request.selection.village = "DEAL";
    request.selection.toRol = 1;
    request.selection.date = *collect::parseDisplayDate("15.03.2010");
    request.selection.firstNumber = 7;
    request.selection.registrationDate = *collect::parseDisplayDate("02.05.2010");
    request.file = work / "notices.rtf";
    generateNotices(db(), settings, request);
    const auto chooser = HouseholdChooser::load(db());
    const auto& holder = chooser.choose("DEAL", kName + " rol.1");
    ASSERT_EQ(holder.IDGOS, 1);
    generateTaxpayerDocument(db(), settings, TaxpayerDocument::Certificate, holder, {},
                             work / "certificate.rtf");

    // The default templates re-saved by the word processor, then merged again.
    std::vector<fs::path> templates;
    for (const auto& t : defaultTemplates())
        templates.push_back(state.dataFolder / t.name);
    const auto resaved = work / "resaved";
    fs::create_directories(resaved);
    convert(dir / "profile", "rtf", resaved, templates);
    for (const auto& t : templates)
        fs::copy_file(resaved / t.filename(), t, fs::copy_options::overwrite_existing);
    request.file = work / "notices-resaved.rtf";
    generateNotices(db(), settings, request);
    generateTaxpayerDocument(db(), settings, TaxpayerDocument::Certificate, holder, {},
                             work / "certificate-resaved.rtf");

    std::vector<fs::path> all = {work / "notices.rtf", work / "certificate.rtf",
                                 work / "notices-resaved.rtf", work / "certificate-resaved.rtf"};
    for (const auto& t : defaultTemplates()) {
        const auto raw = work / ("default-" + std::string(t.name));
        std::ofstream(raw, std::ios::binary) << t.bytes();
        all.push_back(raw);
    }
    convert(dir / "profile", "pdf", work, all);

    // Generated notices and certificate, from the default and from the re-saved templates.
    for (const std::string stem : {"notices", "notices-resaved"}) {
        const auto pdf = work / (stem + ".pdf");
        EXPECT_EQ(pages(pdf), 3) << stem;
        const auto t = text(pdf);
        EXPECT_EQ(occurrences(t, "INSTIINTARE DE PLATA"), 3) << stem;
        for (const char* part :
             {"Nr. 7 / 02.05.2010", "Nr. 8 / 02.05.2010", "Nr. 9 / 02.05.2010",
              "Total de plata: 690 lei", "Total de plata: 180 lei", "Total de plata: 300 lei",
              "IMPOZIT PE MIJLOACE DE TRANSPORT", "Element 3 Impozit pe cladiri : 301.5mp;",
              "Taxa 3 HCL 3 din 01.02.2010", "Chirie 3 Contract 3 / 15.01.2010", "C.F. 4221306"})
            EXPECT_EQ(occurrences(t, part), 1) << stem << ": " << part << "\n" << t;
        EXPECT_EQ(occurrences(t, kPrintedName), 1) << stem << "\n" << t;
        EXPECT_EQ(occurrences(t, "Credit Mare"), 0) << stem;
        EXPECT_FALSE(std::regex_search(t, kPlaceholder)) << stem << "\n" << t;
        // No control word shows, only the one typed in the name.
        EXPECT_EQ(occurrences(t, "\\"), 1) << stem << "\n" << t;
    }
    for (const std::string stem : {"certificate", "certificate-resaved"}) {
        const auto pdf = work / (stem + ".pdf");
        EXPECT_EQ(pages(pdf), 1) << stem;
        const auto t = text(pdf);
        EXPECT_EQ(occurrences(t, "CERTIFICAT FISCAL"), 1) << stem;
        EXPECT_EQ(occurrences(t,
                              "Se certifica faptul ca DOAMNA POP (ANA)\\PAR Z \xC5\x9E"
                              "TEFAN \xC5\xA2U\xC5\xA3U, C.N.P. / C.F. 2800101221144"),
                  1)
            << stem << "\n"
            << t;
        EXPECT_EQ(occurrences(t, "Primaria Deal"), 0) << "[PRIMARIA] prints in capitals";
        EXPECT_EQ(occurrences(t, "PRIMARIA DEAL"), 1) << stem;
        EXPECT_FALSE(std::regex_search(t, kPlaceholder)) << stem << "\n" << t;
        EXPECT_EQ(occurrences(t, "\\"), 2) << stem;  // the name, twice
    }
    // Every default template on one page, its placeholders shown as text, no control word.
    for (const auto& t : defaultTemplates()) {
        const auto pdf = work / ("default-" + fs::path(t.name).stem().string() + ".pdf");
        EXPECT_EQ(pages(pdf), 1) << t.name;
        const auto shown = text(pdf);
        EXPECT_TRUE(std::regex_search(shown, kPlaceholder)) << t.name;
        EXPECT_EQ(occurrences(shown, "\\"), 0) << t.name << "\n" << shown;
    }
}

}  // namespace
}  // namespace rarove::docs::test
