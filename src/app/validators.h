// Checks of the identification codes typed by the staff: the fiscal code of a legal person
// (CUI), the bank account (IBAN) and the personal numeric code of a natural person (CNP).
// Every check takes the text exactly as given: callers trim it first when they need to.
#pragma once

#include <string_view>

namespace rarove::app {

// Fiscal code (CUI): 3 to 10 digits, read left-padded with "0" to 10 digits; the first
// nine are weighted 7, 5, 3, 2, 1, 7, 5, 3, 2 and the code is valid when the weighted sum
// times 10, modulo 11, modulo 10 equals the tenth digit. Any non-digit makes it invalid.
bool isValidFiscalCode(std::string_view text);

// Romanian bank account (IBAN, ISO 13616): the text is upper-cased and everything but ASCII
// letters and digits is dropped (so spaces and dashes are ignored); what remains must be 24
// characters, start with "RO" followed by two digits, and pass the modulo 97 check.
bool isValidIban(std::string_view text);

// Personal numeric code (CNP): 13 digits; the first digit 1, 2, 5, 6, 7, 8 or 9; digits 2 to
// 7 a valid birth date YYMMDD (1 and 2: born in the 1900s, 5 and 6: in the 2000s; 7, 8 and
// 9, residents: either century, whichever gives a valid date); the last digit the control
// digit computed with the constant 279146358279.
bool isValidCnp(std::string_view text);

// The household's "CNP / CUI" value: valid when it is a valid CNP or a valid fiscal code.
// A blank value is allowed by the household dialog, but that is the caller's decision:
// here an empty text is invalid.
bool isValidCnpOrCui(std::string_view text);

}  // namespace rarove::app
