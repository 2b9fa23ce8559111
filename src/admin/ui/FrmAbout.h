#pragma once
// The About box: the product's logo, name and version, and its web site, which opens in the
// browser when clicked. Made once and shown again each time; closing it hides it.

#include <QDialog>

class QLabel;
class QPushButton;
class QShowEvent;

namespace vlm {

class TFrm_About : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_About(QWidget* parent = nullptr);

    QLabel* ProgramIcon = nullptr;
    QLabel* Lbl_ProductTitle = nullptr; // "Velmora "
    QLabel* ProductName = nullptr;
    QLabel* Label1 = nullptr;           // the product web site
    QPushButton* BitBtn1 = nullptr;     // "&OK"

public Q_SLOTS:
    void Label1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_website;
};

} // namespace vlm
