// The land categories as the dues of the assessment name them, shared with the debits
// entered during the year: the extravilan page's lines 1 to 11, and the intravilan
// categories 1 to 8 (those after "Curti-constructii").
#pragma once

#include <array>
#include <string_view>

namespace rarove::reg {

const std::array<std::string_view, 11>& extravilanLandNames();
const std::array<std::string_view, 8>& intravilanLandNames();

}  // namespace rarove::reg
