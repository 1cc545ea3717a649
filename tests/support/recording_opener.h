// An opener that records the files it is asked to open instead of showing them, for tests
// of whatever ends by opening a document or a workbook.
#pragma once

#include <filesystem>
#include <vector>

#include "app/file_opener.h"

namespace rarove::test {

class RecordingOpener : public app::FileOpener {
public:
    std::vector<std::filesystem::path> opened;
    void open(const std::filesystem::path& file) override { opened.push_back(file); }
};

}  // namespace rarove::test
