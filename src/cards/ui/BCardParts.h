#pragma once
// Widgets of the card editor that Qt has no ready-made form of: the card picture stretched to
// its box, the drop-down category tree, and a grid that follows a data set's current row.

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QPointer>

#include <functional>

class QTableView;
class QStandardItemModel;

namespace vlm {

class DataSet;

// The card's picture, stretched to fill the box.
class TCardPicture : public QFrame {
    Q_OBJECT
public:
    explicit TCardPicture(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    void clear() { setPicture(QImage()); }
    const QImage& picture() const { return m_picture; }
    bool isEmpty() const { return m_picture.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// The category picker of every window (card editor, search): a drop-down tree, every branch
// open, each item indented under its parent, so that the arrow keys walk the whole tree in
// order. Every item may be chosen, parents included. The chosen category is known by its id.
class TCategoryPicker : public QComboBox {
    Q_OBJECT
public:
    explicit TCategoryPicker(QWidget* parent = nullptr);

    // Rows of the category data set (id, pid, caption, and Memo when it has one), children in
    // the data set's order. The chosen category stays chosen while it still exists.
    void load(const DataSet& categories);
    // Shows the category; an unknown id (or null) shows nothing chosen.
    void showCategory(const QVariant& id);
    // Chooses the category; false (and nothing chosen) when there is none with this id.
    bool selectCategory(int id);
    // The chosen category's id, or null when none is chosen.
    QVariant categoryId() const;
    // The chosen category's Memo (which marks the system items), empty when none is chosen.
    QString categoryMemo() const;

signals:
    // The user chose a category.
    void categoryChosen(int id);

private:
    QStandardItemModel* m_model;
};

// Keeps a grid's current row and a data set's current row together: a move in either shows in
// the other. While moving is not allowed (allowMove returns false) clicks in the grid do not
// move the data set, and the grid is put back on the data set's row.
class GridLink : public QObject {
    Q_OBJECT
public:
    GridLink(QTableView* grid, DataSet* ds, QObject* parent = nullptr);
    std::function<bool()> allowMove;
    // Puts the grid on the data set's current row.
    void syncGrid();

private:
    void onGridRowChanged(int row);

    QPointer<QTableView> m_grid;
    DataSet* m_ds;
    bool m_syncing = false;
};

} // namespace vlm
