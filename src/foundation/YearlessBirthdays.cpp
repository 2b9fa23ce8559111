#include "foundation/Database.h"
#include "foundation/YearlessDate.h"

// Apart from the rest of YearlessDate, so that the file readers (and their fuzz targets) can use
// the date forms without linking the database.

namespace vlm {

int convertOlderYearlessBirthdays(Database& db)
{
    return db.exec(QStringLiteral("UPDATE BusinessCard SET Birthday='%1-'||substr(Birthday,3,5)||' 00:00:00' "
                                  "WHERE Birthday>='--' AND Birthday<'-.' AND Birthday GLOB '--[0-1][0-9]-[0-3][0-9]'")
                       .arg(kYearlessYear));
}

} // namespace vlm
