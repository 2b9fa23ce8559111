#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace vlm::test {

// Runs a test case in another time zone and puts the old one back afterwards.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace vlm::test
