// A refusal: an input mistake told to the user with the system's own text, either as the
// balloon complaint "Problema !" beside a control or as an error message with its title.
// Nothing has been written when one is thrown. Every subsystem throws it; the forms show it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rarove::app {

inline constexpr std::string_view kHintTitle = "Problema !";

enum class RefusalKind {
    Hint,   // balloon complaint at `control`
    Error,  // error message with `title` (OK button)
};

class Refusal : public std::runtime_error {
public:
    Refusal(RefusalKind kind, std::string title, const std::string& message, std::string control)
        : std::runtime_error(message),
          kind_(kind),
          title_(std::move(title)),
          control_(std::move(control)) {}

    // A balloon complaint at a control (a field name or a control name of the form).
    static Refusal hint(const std::string& message, std::string control) {
        return Refusal(RefusalKind::Hint, std::string(kHintTitle), message, std::move(control));
    }

    RefusalKind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    // The control the complaint points at: the field name for the fields of a table
    // ("ROL", "SOLD2"), else the control's name ("Grid", "SatCombo").
    const std::string& control() const { return control_; }

private:
    RefusalKind kind_;
    std::string title_;
    std::string control_;
};

}  // namespace rarove::app
