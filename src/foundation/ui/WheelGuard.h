#pragma once
// The mouse wheel over a form that scrolls. A drop-down or number box passing under the pointer
// while the user scrolls the form must not catch the wheel and silently change its value (a
// field binding, a size): such a control takes the wheel only while it has the keyboard focus;
// otherwise the wheel scrolls the form around it, as the user meant.

class QWidget;

namespace vlm {

// Applies the rule to every drop-down (QComboBox) and number box (QAbstractSpinBox: spin boxes,
// date and time fields) inside root, and to those added to it before it is next shown. They
// also stop taking the focus from the wheel, which would let the same turn change the value.
void keepWheelForFocusedFields(QWidget* root);

} // namespace vlm
