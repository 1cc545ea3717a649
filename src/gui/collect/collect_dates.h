// The counter's dates (std::chrono) as the date boxes hold them, and back.
#pragma once

#include <QDate>

#include "collect/household_account.h"

namespace rarove::gui {

inline QDate toQDate(collect::Date d) {
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

inline collect::Date fromQDate(const QDate& d) {
    return collect::Date{std::chrono::year{d.year()},
                         std::chrono::month{static_cast<unsigned>(d.month())},
                         std::chrono::day{static_cast<unsigned>(d.day())}};
}

}  // namespace rarove::gui
