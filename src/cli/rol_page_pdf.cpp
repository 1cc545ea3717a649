/*
 * One function-local static writer, created on first call, shared by every caller.
 */
#include "cli/rol_page_pdf.h"

namespace rarove::cli {

RolPagePdfWriter& rolPagePdfWriter() {
    static RolPagePdfWriter writer;
    return writer;
}

}  // namespace rarove::cli
