// The mouse wheel over a form that scrolls: drop-downs and number boxes take the wheel only
// with the keyboard focus; otherwise the form scrolls and no value changes. Fields added after
// the rule was applied follow it once the form is shown.

#include "foundation/ui/WheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace vlm;

namespace {

QWidget* makeField(const QString& kind, QWidget* parent)
{
    if (kind == "drop-down") {
        auto* box = new QComboBox(parent);
        box->addItems({"FullName", "CompanyName0", "CompanyName1", "Tel0"});
        return box;
    }
    if (kind == "editable drop-down") {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems({"FullName", "CompanyName0", "CompanyName1", "Tel0"});
        return box;
    }
    if (kind == "number box") {
        auto* box = new QSpinBox(parent);
        box->setRange(0, 100);
        box->setValue(50);
        return box;
    }
    if (kind == "decimal box") {
        auto* box = new QDoubleSpinBox(parent);
        box->setRange(0, 100);
        box->setValue(50);
        return box;
    }
    auto* box = new QDateEdit(QDate(2000, 6, 15), parent);
    return box;
}

QString valueOf(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    return QString();
}

void wheel(QWidget* target, int angle)
{
    const QPoint at = target->rect().center();
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// A form that scrolls: a tall column of fields in a scroll area, the field under test among
// them, and a line edit to hold the focus elsewhere.
struct Form {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;
    QLineEdit* other = nullptr;

    Form()
    {
        auto* layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(other);
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        content = new QWidget;
        content->setMinimumHeight(2000);
        new QVBoxLayout(content);
        area->setWidget(content);
        layout->addWidget(area);
        window->resize(300, 300);
    }
    QWidget* add(const QString& kind)
    {
        QWidget* field = makeField(kind, content);
        content->layout()->addWidget(field);
        return field;
    }
};

} // namespace

class TestWheelGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWheelChangesOnlyAFocusedField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("addedLater");
        for (const char* kind : {"drop-down", "editable drop-down", "number box", "decimal box", "date field"}) {
            QTest::addRow("%s without focus", kind) << QString::fromLatin1(kind) << false << false;
            QTest::addRow("%s with focus", kind) << QString::fromLatin1(kind) << true << false;
        }
        QTest::newRow("drop-down added later") << "drop-down" << false << true;
        QTest::newRow("number box added later") << "number box" << false << true;
    }
    void theWheelChangesOnlyAFocusedField()
    {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        QFETCH(bool, addedLater);
        Form form;
        QWidget* field = addedLater ? nullptr : form.add(kind);
        keepWheelForFocusedFields(form.window.get());
        if (addedLater)
            field = form.add(kind);
        form.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.window.get()));
        form.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
        if (focused)
            field->setFocus();
        else
            form.other->setFocus();
        QTRY_COMPARE(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()), focused);
        // The wheel does not hand the focus over either.
        QCOMPARE(int(field->focusPolicy() & Qt::WheelFocus), int(Qt::StrongFocus));

        const QString value = valueOf(field);
        QScrollBar* bar = form.area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int scrolled = bar->value();
        // Over the field's inner edit line too, where there is one.
        QWidget* target = field;
        if (auto* line = field->findChild<QLineEdit*>())
            target = line;
        wheel(field, -120);
        wheel(target, -120);
        if (focused) {
            QVERIFY2(valueOf(field) != value, qPrintable(valueOf(field)));
            QCOMPARE(bar->value(), scrolled);
        } else {
            QCOMPARE(valueOf(field), value);
            QVERIFY(bar->value() > scrolled);
        }
    }

    // Outside a scroll area the wheel over an unfocused field changes nothing and is left to
    // what lies below it.
    void outsideAScrollAreaTheWheelIsLeftAlone()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        auto* box = new QSpinBox(&window);
        box->setValue(5);
        layout->addWidget(other);
        layout->addWidget(box);
        keepWheelForFocusedFields(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        const QPoint at = box->rect().center();
        QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &e);
        QCOMPARE(box->value(), 5);
        QVERIFY(!e.isAccepted());
    }
};

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
