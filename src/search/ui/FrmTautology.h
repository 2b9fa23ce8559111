#pragma once
// The duplicate check: the user picks the fields to compare and whether all or any of them
// must agree; the window finds the cards that have a double and hands the card list a
// condition naming them. Made once; it keeps its chosen fields and linker for the whole run.

#include "cards/CardList.h"
#include "search/Duplicates.h"

#include <QDialog>
#include <optional>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QToolButton;

namespace vlm {

class TFrm_Tautology : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Tautology(QWidget* parent = nullptr);

    // Results for the main window, read after the window was shown modally. oKflag is true only
    // when it was left with "OK"; the card list then loads CardList::selectAll() + " where " +
    // pubWhere, which names exactly the cards that have a double (built from constant texts).
    bool oKflag = false;
    QString pubWhere;
    // The same cards as one SQL condition over the card list's alias a, comparing every pair
    // of cards inside the database; kept for whoever wants the condition itself.
    QString pubSqlWhere;
    // The list's query for the cards found: " where " + pubWhere, and a reload step that runs
    // the check again with the same fields and linker, so that the list stays true when it is
    // refreshed after cards were edited, added or deleted.
    CardQuery pubQuery() const;

    // The progress of the check appears once it has run this long; it can be cancelled there.
    int progressDelayMs = 500;

    QListWidget* Lb_Provide = nullptr;
    QListWidget* Lb_Condition = nullptr;
    QToolButton* Btn_AddOne = nullptr;
    QToolButton* Btn_AddAll = nullptr;
    QToolButton* Btn_DelOne = nullptr;
    QToolButton* Btn_DelAll = nullptr;
    QGroupBox* RG_Link = nullptr;
    QRadioButton* RG_LinkAnd = nullptr;
    QRadioButton* RG_LinkOr = nullptr;
    QPushButton* BitBtn5 = nullptr; // "OK"
    QPushButton* BitBtn6 = nullptr; // "Close"

    // The entries of "Condition Field", top to bottom.
    QStringList conditionEntries() const;
    // The fields and linker (true: AND) of the last check left with "OK"; false before the first.
    bool lastCheck(DuplicateFields* fields, bool* useAnd) const;

public Q_SLOTS:
    void Btn_AddOneClick();
    void Btn_AddAllClick();
    void Btn_DelOneClick();
    void Btn_DelAllClick();
    void BitBtn5Click();
    void BitBtn6Click();

protected:
    void FormShow();
    void showEvent(QShowEvent* event) override;

private:
    QWidget* createLists();
    QWidget* createListButtons();
    QWidget* createLinker();
    QWidget* createButtons();
    QToolButton* makeListButton(const char* name, const char* icon, const QString& hint);
    DuplicateFields chosenFields() const;
    std::optional<QList<qint64>> findWithProgress(const DuplicateFields& fields, bool useAnd);
    void centreOnScreen();

    DuplicateFields m_handedFields; // what the last OK checked
    bool m_handedAnd = false;
    bool m_handedOnce = false;
};

// Runs the duplicate check with a progress window over parent that appears after delayMs and
// can cancel the check (nullopt then).
std::optional<QList<qint64>> findDuplicatesWithProgress(QWidget* parent, const DuplicateFields& fields,
                                                        bool useAnd, int delayMs);

} // namespace vlm
