#include "mqtt/MqttUrl.h"

#include <QStringList>

namespace metrolog {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// A host name of letters, digits, '-', '_' and '.' (a DNS name, or an IPv4
// address, which is one too); anything else would reach the resolver.
bool isHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253 || host.startsWith(QLatin1Char('.')) || host.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
            || u == '_' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Checks the characters only, not the groups: "::1" and "1:2:3" both pass. An empty host fails
// because it holds no ':'.
bool isIpv6(const QString &host)
{
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || (u >= '0' && u <= '9') || u == ':'
            || u == '.';
        if (!ok)
            return false;
    }
    return host.contains(QLatin1Char(':'));
}

// A topic to publish under: levels separated by '/', none empty, no
// wildcard and no leading '$' (the broker's own topics).
QString topicProblem(const QString &topic)
{
    if (topic.isEmpty())
        return QStringLiteral("no topic after the host (mqtt://HOST/TOPIC)");
    if (topic.startsWith(QLatin1Char('$')))
        return QStringLiteral("a topic may not begin with '$'");
    for (const QChar c : topic) {
        if (c == QLatin1Char('+') || c == QLatin1Char('#'))
            return QStringLiteral("a topic to publish under may not hold the wildcards '+' or '#'");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("the topic holds a control character");
    }
    // "a//b", "/a" and "a/" each split into a list that holds an empty part.
    if (topic.split(QLatin1Char('/')).contains(QString()))
        return QStringLiteral("the topic has an empty level (\"//\", or '/' at an end)");
    // The limit is counted in UTF-8 bytes, well under an MQTT string's 65535, which leaves room
    // for the leaf that topic() appends.
    if (topic.toUtf8().size() > 60000)
        return QStringLiteral("the topic is too long");
    return QString();
}

} // namespace

QString MqttUrl::address() const
{
    // A host holding ':' is IPv6 and gets its brackets back: "::1" and 1883 give "[::1]:1883".
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(port);
}

QString MqttUrl::text() const
{
    const QString userPart = user.isEmpty() ? QString() : user + QLatin1Char('@');
    return QStringLiteral("%1://%2%3/%4")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), userPart, address(), topic);
}

std::optional<MqttUrl> parseMqttUrl(const QString &text, QString *error)
{
    const auto bad = [&](const QString &why) -> std::optional<MqttUrl> {
        fail(error, QStringLiteral("not an MQTT URL (mqtt://[USER@]HOST[:PORT]/TOPIC or mqtts://...): ") + why);
        return std::nullopt;
    };
    MqttUrl url;
    const int schemeEnd = text.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0)
        return bad(QStringLiteral("it does not begin with mqtt:// or mqtts://"));
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme == QStringLiteral("mqtts"))
        url.tls = true;
    else if (scheme != QStringLiteral("mqtt"))
        return bad(QStringLiteral("it does not begin with mqtt:// or mqtts://"));
    // The default port follows the scheme: 1883, or 8883 for mqtts. An explicit port replaces it
    // below.
    url.port = url.tls ? MqttUrl::DefaultTlsPort : MqttUrl::DefaultPort;

    const QString rest = text.mid(schemeEnd + 3);
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return bad(QStringLiteral("no topic after the host (mqtt://HOST/TOPIC)"));
    QString authority = rest.left(slash);
    url.topic = rest.mid(slash + 1);

    // The last '@' is taken, so any earlier '@' lands in the user and is refused there.
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        url.user = authority.left(at);
        authority = authority.mid(at + 1);
        // Refused without repeating it: it would be the password.
        if (url.user.contains(QLatin1Char(':')))
            return bad(QStringLiteral("a password may not be given in the URL (other users can read a command "
                                      "line); give it in METROLOG_MQTT_PASSWORD or --mqtt-password-file"));
        if (url.user.isEmpty())
            return bad(QStringLiteral("an empty user name before '@'"));
        for (const QChar c : url.user) {
            if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('@'))
                return bad(QStringLiteral("the user name holds a space, a control character or '@'"));
        }
    }

    QString portText;
    bool hasPort = false;
    // Only ":PORT" may follow the ']': "[::1]:1884" gives host "::1" and port text "1884".
    if (authority.startsWith(QLatin1Char('['))) {
        const int close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return bad(QStringLiteral("an IPv6 address without its closing ']'"));
        url.host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return bad(QStringLiteral("something other than :PORT after the address"));
            portText = after.mid(1);
            hasPort = true;
        }
        if (!isIpv6(url.host))
            return bad(QStringLiteral("\"%1\" is no IPv6 address").arg(url.host));
    } else {
        // Here the first ':' splits host from port, so an IPv6 address without brackets fails as a
        // host name.
        const int colon = authority.indexOf(QLatin1Char(':'));
        url.host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0) {
            portText = authority.mid(colon + 1);
            hasPort = true;
        }
        if (url.host.isEmpty())
            return bad(QStringLiteral("no host"));
        if (!isHostName(url.host))
            return bad(QStringLiteral("\"%1\" is no host name").arg(url.host));
    }
    if (hasPort) {
        // At most five ASCII digits, so toInt() stays within int. Signs, spaces and an empty port
        // are refused, and "0" and "65536" fail the range check.
        bool digits = !portText.isEmpty() && portText.size() <= 5;
        for (const QChar c : portText)
            digits = digits && c.isDigit() && c.unicode() < 0x80;
        const int port = digits ? portText.toInt() : 0;
        if (port < 1 || port > 65535)
            return bad(QStringLiteral("the port must be a number from 1 to 65535"));
        url.port = static_cast<std::uint16_t>(port);
    }
    if (const QString problem = topicProblem(url.topic); !problem.isEmpty())
        return bad(problem);
    return url;
}

} // namespace metrolog
