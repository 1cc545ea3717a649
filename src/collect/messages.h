// Message texts the counter's documents share (posting, history, modification).
#pragma once

#include <string_view>

namespace rarove::collect {

inline constexpr std::string_view kNothingToModify = "Nu aveti ce modifica!";
inline constexpr std::string_view kWrongNumber = "Numar incorect!";
inline constexpr std::string_view kNothingToDelete = "Nu aveti ce sterge!";

}  // namespace rarove::collect
