#pragma once
// Lower left of the main window's right area: the contact notes of the current card, with a
// heading that counts them, the button that opens the note editor, and row numbers painted in
// the indicator column. The list is read-only; it changes through the note editor.

#include <QHeaderView>
#include <QWidget>

class QLabel;
class QTableView;
class QToolButton;

namespace vlm {

class DataSet;
class DataSetModel;
class GridLink;

// The indicator column of the note and reminder lists: each row's number (its place in the
// list, from 1) centred in a cell framed in black on its left, right and bottom edges.
class RowNumberHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowNumberHeader(QWidget* parent = nullptr);
    static constexpr int kWidth = 24;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

class NotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit NotesPanel(QWidget* parent = nullptr);

    QLabel* Lbl_ActiveList = nullptr;
    QToolButton* Btn_Contact = nullptr;
    QTableView* GD_ActiveList = nullptr;

    // Shows ds (the main window's Ads_ActiveList) in the grid and keeps the heading's counter.
    void setDataSet(DataSet* ds);
    DataSetModel* model() const { return m_model; }

Q_SIGNALS:
    // A double click on a note.
    void noteActivated();

private:
    void Ds_ActiveListDataChange();

    DataSet* m_ds = nullptr;
    DataSetModel* m_model = nullptr;
    GridLink* m_link = nullptr;
};

} // namespace vlm
