#include "app/file_opener.h"

namespace rarove::app {

std::string cannotOpenMessage(const std::filesystem::path& file) {
    return "Nu am cu ce deschide fisierul " + file.string() + " !";
}

Refusal cannotOpenRefusal(const std::filesystem::path& file) {
    return Refusal(RefusalKind::Error, std::string(kOpenFileTitle), cannotOpenMessage(file), "");
}

}  // namespace rarove::app
