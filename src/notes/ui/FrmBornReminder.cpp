/*
 * Lists the cards with a birthday coming up and lets the user open one or start an e-mail to it.
 * Each time the program shows the window, FormShow asks comingBirthdays for the cards, sorts them
 * by days remaining and passes their keys to birthdayQuery, whose result fills Ads_Birthday. The
 * grid shows that data set through a model that shortens dates, and a GridLink joins the two. The
 * button handlers read the data set's current record, not the grid, and do nothing when the list
 * is closed or empty.
 */
#include "notes/ui/FrmBornReminder.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/DesktopLinks.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/YearlessDate.h"
#include "cards/ui/BCardParts.h"
#include "cards/ui/FrmBCard.h"
#include "notes/Birthday.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vlm {

namespace {
// Birthdays are shown without the time of day, which carries nothing.
class BirthdayListModel : public DataSetModel {
public:
    using DataSetModel::DataSetModel;
    // Changes display text only; other roles pass through untouched. There is no test for the
    // column, so shownDateText sees the text of each one.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = DataSetModel::data(index, role);
        if (role != Qt::DisplayRole)
            return v;
        const QString s = v.toString();
        const QString shown = shownDateText(s); // a birthday without a year as month and day
        // An unchanged length is taken to mean that nothing was cut, and the original variant goes
        // back with its own type. Only a text of a different length replaces it.
        return shown.size() == s.size() ? v : QVariant(shown);
    }
};
} // namespace

// Builds the window with a closed data set; the list is filled when the window is shown.
TFrm_BornReminder::TFrm_BornReminder(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("Frm_BornReminder"));
    setWindowTitle(QStringLiteral("Birthday Reminder"));
    remembersPlacement = true;

    Lbl_Title = new QLabel(QStringLiteral("Birthday Reminder"), this);
    Lbl_Title->setObjectName(QStringLiteral("Lbl_Title"));
    Lbl_Title->setStyleSheet(QStringLiteral(
        "#Lbl_Title { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e85, stop:1 #2f6fb3);"
        " color: white; font-weight: bold; font-size: 15px; padding: 6px 10px; }"));

    Ads_Birthday = new DataSet(conn(), this);
    Ads_Birthday->setObjectName(QStringLiteral("Ads_Birthday"));
    m_model = new BirthdayListModel(Ads_Birthday, this);
    // The columns and their headings, worded as the card list words them.
    QList<DataSetModel::Column> columns;
    const std::pair<const char*, const char*> listed[] = {
        {"FullName", "Name"},       {"CompanyName0", "Company"}, {"Birthday", "Birthday"},
        {"Email0", "Email 1"},      {"CardType", "Category"},    {"Tel0", "Tel 1"},
        {"MobileNo", "Mobile"},     {"Fax0", "Fax 1"},           {"Ids", "Record No."},
        {"NickName", "Nick Name"},  {"Firstname", "First Name"}, {"LastName", "Last Name"},
        {"Card_ID", "Card No."},
    };
    // The order of the pairs is the order of the columns. Each field must also be selected in
    // birthdayQuery, so a new column needs a change in both places.
    for (const auto& [field, heading] : listed)
        columns.append({QString::fromUtf8(field), QString::fromUtf8(heading)});
    m_model->setColumns(columns);

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setAlternatingRowColors(true);
    // Row height follows the font: a font 16 pixels high gives rows of 24.
    DBGridEh1->verticalHeader()->setDefaultSectionSize(DBGridEh1->fontMetrics().height() + 8);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // Check Info and the e-mail button act on the data set's current record, so the row selected
    // in the grid has to agree with it; this link joins the two.
    m_link = new GridLink(DBGridEh1, Ads_Birthday, this);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TFrm_BornReminder::Btn_CheckInfoClick);

    Lbl_state = new QLabel(QStringLiteral("Records: 0 / 0"), this);
    Lbl_state->setObjectName(QStringLiteral("Lbl_state"));
    connect(Ads_Birthday, &DataSet::dataChange, this, &TFrm_BornReminder::DS_BirthdayDataChange);

    Btn_CheckInfo = new QPushButton(QStringLiteral("Check Info"), this);
    Btn_CheckInfo->setObjectName(QStringLiteral("Btn_CheckInfo"));
    Btn_CheckInfo->setIcon(QIcon(QStringLiteral(":/icons/open_card.svg")));
    Btn_CheckInfo->setAutoDefault(false);
    connect(Btn_CheckInfo, &QPushButton::clicked, this, &TFrm_BornReminder::Btn_CheckInfoClick);

    Btn_SendEmail1 = new QToolButton(this);
    Btn_SendEmail1->setObjectName(QStringLiteral("Btn_SendEmail1"));
    Btn_SendEmail1->setIcon(QIcon(QStringLiteral(":/icons/bcard_mail.svg")));
    Btn_SendEmail1->setIconSize(QSize(22, 22));
    Btn_SendEmail1->setToolTip(QStringLiteral("Send a birthday e-mail"));
    Btn_SendEmail1->setAccessibleName(QStringLiteral("Send a birthday e-mail"));
    connect(Btn_SendEmail1, &QToolButton::clicked, this, &TFrm_BornReminder::Btn_SendEmail1Click);

    Btn_SendEmail2 = new QToolButton(this);
    Btn_SendEmail2->setObjectName(QStringLiteral("Btn_SendEmail2"));
    Btn_SendEmail2->setVisible(false);

    Btn_Close = new QPushButton(QStringLiteral("C&lose"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setIcon(QIcon(QStringLiteral(":/icons/bcard_exit.svg")));
    Btn_Close->setAutoDefault(false);
    connect(Btn_Close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Lbl_state);
    buttons->addStretch(1);
    buttons->addWidget(Btn_SendEmail1);
    buttons->addWidget(Btn_SendEmail2);
    buttons->addWidget(Btn_CheckInfo);
    buttons->addWidget(Btn_Close);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->addWidget(DBGridEh1, 1);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Lbl_Title);
    layout->addLayout(body, 1);

    setTabOrder(DBGridEh1, Btn_SendEmail1);
    setTabOrder(Btn_SendEmail1, Btn_CheckInfo);
    setTabOrder(Btn_CheckInfo, Btn_Close);
    resize(860, 420);
    setMinimumSize(520, 280);
}

// Keeps the caller's order by turning each key's position into a sort rank. For the keys 7 and 3
// it yields "a.Ids in (7,3) order by case a.Ids when 7 then 0 when 3 then 1 end, a.Ids". Deleted
// cards (RecState below 0) and cards without a birthday are dropped even if their key is given, so
// fewer rows than keys may come back; a null RecState counts as live. The list must not be empty:
// a case without a when is not valid SQL.
QString TFrm_BornReminder::birthdayQuery(const QList<qint64>& ids)
{
    QStringList keys;
    QString order;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        keys << QString::number(ids[i]);
        order += QStringLiteral(" when %1 then %2").arg(ids[i]).arg(i);
    }
    // The keys are numbers read from the database, never typed, so they may stand in the text.
    return QStringLiteral("select a.Ids, a.Card_ID, a.NickName, a.Firstname, a.LastName, a.FullName, "
                          "a.CompanyName0, a.Birthday, "
                          "(select caption from CardType where id=a.pid limit 1) as CardType, "
                          "a.Email0, a.Tel0, a.MobileNo, a.Fax0, a.Zipcode0, a.Zipcode1 "
                          "from BusinessCard a "
                          "where (a.RecState>=0 or a.RecState is null) and a.Birthday is not null "
                          "and a.Ids in (%1) order by case a.Ids%2 end, a.Ids")
        .arg(keys.join(u','), order);
}

void TFrm_BornReminder::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from a minimized state by the window manager.
    if (!event->spontaneous())
        FormShow();
    TFrm_Base::showEvent(event);
}

void TFrm_BornReminder::FormShow()
{
    // Only the date of the clock counts, so the time of day at which the window opens makes no
    // difference.
    const QList<RecBirthdayReminde> coming
        = comingBirthdays(conn(), Services::clock().now().date(), shared().BirthdayAheadDays);
    // Closed before the early return below, so that a list from an earlier show does not stay when
    // no birthday is coming.
    Ads_Birthday->close();
    // Reset by hand, because DS_BirthdayDataChange leaves the label alone while the data set is
    // closed.
    Lbl_state->setText(QStringLiteral("Records: 0 / 0"));
    if (coming.isEmpty())
        return; // the list stays closed and empty
    // The soonest birthday first; on the same day, in the order of the cards' keys.
    QList<RecBirthdayReminde> byDay = coming;
    // The sort must be stable to keep the incoming order within a day: keys 4, 9 and 12 with 3, 0
    // and 3 days remaining become 9, 4, 12.
    std::stable_sort(byDay.begin(), byDay.end(), [](const RecBirthdayReminde& a, const RecBirthdayReminde& b) {
        return a.RemainDays < b.RemainDays;
    });
    QList<qint64> ids;
    for (const RecBirthdayReminde& b : byDay)
        ids << b.Ids;
    Ads_Birthday->setSql(birthdayQuery(ids));
    Ads_Birthday->open();
    // Done after opening, since the widths are measured from the rows now loaded.
    DBGridEh1->resizeColumnsToContents();
    m_link->syncGrid();
    DS_BirthdayDataChange();
}

// Runs on each dataChange and once at the end of FormShow. On the first of 12 cards the label
// reads "Record: 1 / 12".
void TFrm_BornReminder::DS_BirthdayDataChange()
{
    if (!Ads_Birthday->isOpen())
        return;
    Lbl_state->setText(QStringLiteral("Record: %1 / %2").arg(Ads_Birthday->recNo()).arg(Ads_Birthday->recordCount()));
}

// Serves both the button and a double click in the grid. The key goes through toLongLong, so only
// digits can enter the condition. The list is not read again afterwards; changes made to the card
// appear the next time the window is shown.
void TFrm_BornReminder::Btn_CheckInfoClick()
{
    if (!Ads_Birthday->isOpen() || Ads_Birthday->isEmpty())
        return;
    // The editor releases itself on closing, so this pointer must not be used after exec.
    auto* editor = new TFrm_BCard(this);
    editor->PubBcWhere = {QStringLiteral(" where ids=%1").arg(Ads_Birthday->value(QStringLiteral("Ids")).toLongLong()),
                          {}};
    editor->exec(); // releases itself when it closes
}

// Sends nothing itself: it builds a mail link and hands it to the desktop to open. A card whose
// address is empty or only spaces is passed over silently.
void TFrm_BornReminder::Btn_SendEmail1Click()
{
    if (!Ads_Birthday->isOpen() || Ads_Birthday->isEmpty())
        return;
    const QString address = Ads_Birthday->text(QStringLiteral("Email0"));
    if (address.trimmed().isEmpty())
        return;
    const QString name = Ads_Birthday->text(QStringLiteral("FullName"));
    // For the name Ann Lee the body is "Dear Ann Lee,", left for the user to continue.
    Services::desktop().openUrl(mailLink(address, {{QStringLiteral("subject"), QStringLiteral("Happy Birthday")},
                                                   {QStringLiteral("Body"), QStringLiteral("Dear ") + name + u','}}));
}

} // namespace vlm
