#include "foundation/ui/TextFields.h"

#include <QValidator>

namespace vlm {

namespace {

// Every text the field takes, typed or pasted, passes here and comes out in capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

UpperCaseEdit::UpperCaseEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new UpperCaseValidator(this));
}

void setPasswordMasked(QLineEdit* edit, bool masked)
{
    // The style's own mask character differs between styles; these fields show '#'.
    if (edit->styleSheet().isEmpty())
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace vlm
