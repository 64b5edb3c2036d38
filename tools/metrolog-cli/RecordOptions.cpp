/*
 * Parses and checks the command line of `metrolog-cli record` into a RecordOptions, and holds the
 * usage and help text that --help prints. readRecordOptions runs the checks in a fixed order:
 * help, syntax, numbers and settings, device, outputs and workbook limits, alarm and trigger
 * conditions, --on-alarm, the MQTT options, the journal clash, and finally a write probe of each
 * output file. Each refusal reports its message as it happens and leaves the exit status in
 * `status`, 2 for usage mistakes. The helpers in the anonymous namespace follow the same
 * convention, so a caller that gets nothing back only has to pass `status` on.
 */
#include "RecordOptions.h"

#include "CommandLine.h"
#include "CommandSettings.h"
#include "Commands.h"
#include "OutputFiles.h"

#include "files/AtomicFile.h"
#include "recording/AlarmProgramRunner.h"
#include "store/RecordExporter.h"

#include <QFile>

namespace metrolog {

// The usage lines that --help prints before RecordHelp; the option names here are the ones
// readRecordOptions gives to CommandLine.
const char RecordUsage[] =
    "metrolog-cli record [DEVICE] [--interval SECONDS] [--duration SECONDS | --count N]\n"
    "                           [--output FILE|-] [--journal FILE] [--max-counts N]\n"
    "                           [--alarm CONDITION]... [--on-alarm COMMAND]\n"
    "                           [--start-when CONDITION] [--stop-when CONDITION]\n"
    "                           [--mqtt URL [--mqtt-password-file FILE] [--mqtt-cafile FILE]\n"
    "                            [--mqtt-insecure] [--mqtt-discovery]]\n";
// The code below enforces the limits this text states: interval bounds of 1 to 86400, --duration
// or --count but not both, - at most once, the workbook row limit, and which MQTT options go
// together.
const char RecordHelp[] =
    "Records the meter without a window, by the window's rules: the first sample once the\n"
    "meter sends, then one per interval on whole seconds, none while it is silent.\n"
    "\n"
    "  DEVICE              the meter's serial device (/dev/ttyUSB0), a simulated meter's\n"
    "                      path or link, or a USB HID cable (hid:1a86:e008) (default:\n"
    "                      [Serial] serialport, the port the window last used)\n"
    "  --interval SECONDS  seconds between samples, 1 to 86400 (default 1)\n"
    "  --duration SECONDS  stop after this many seconds (default: run until stopped)\n"
    "  --count N           stop after N samples (default: run until stopped)\n"
    "  --output FILE|-     also write the samples to FILE when the recording ends, as\n"
    "                      .txt, .csv, .db or .xlsx by its extension; - writes CSV lines\n"
    "                      to standard output as they are taken (default: the journal\n"
    "                      only); may be given more than once, - at most once; a workbook\n"
    "                      holds at most 1048575 samples: a longer --duration or --count\n"
    "                      is refused, a recording without either stops there\n"
    "  --journal FILE      the journal, a new file (default: a new file in\n"
    "                      ~/.local/share/Metrolog/recordings/, where the window looks);\n"
    "                      a journal that cannot be made leaves the samples to the\n"
    "                      outputs, and with no --output the recording is refused\n"
    "  --max-counts N      counts above N are an overload, OL (default: [UT71] maxcounts)\n"
    "  --alarm CONDITION   watch every reading for CONDITION; each raise and clear is a\n"
    "                      line on standard error (\"alarm raised: below 3 V (2.95 V) at\n"
    "                      13:04:05\"); may be given more than once (default: none)\n"
    "  --on-alarm COMMAND  run COMMAND at each raise of any --alarm, without a shell\n"
    "                      (split like shell words), with METROLOG_ALARM,\n"
    "                      METROLOG_VALUE, METROLOG_UNIT and METROLOG_TIME set; it is\n"
    "                      killed after 60 s, or 2 s after the recording ends (default:\n"
    "                      none)\n"
    "  --start-when CONDITION\n"
    "                      take no sample until CONDITION holds; the first sample is\n"
    "                      taken then (default: at the first reading)\n"
    "  --stop-when CONDITION\n"
    "                      end the recording when CONDITION holds, as --duration would,\n"
    "                      with a line on standard error (\"stopped: below 3 V for\n"
    "                      5 s at 13:04:05\") (default: no end of its own)\n"
    "  --mqtt URL          also publish to an MQTT broker, mqtt://[USER@]HOST[:PORT]/TOPIC\n"
    "                      or mqtts://... for TLS (ports 1883 and 8883 by default):\n"
    "                      TOPIC/status \"online\" (retained; \"offline\" at the end or by\n"
    "                      the broker's last will), TOPIC/reading every reading (QoS 0),\n"
    "                      TOPIC/sample every sample (QoS 1, in seq order, each sent\n"
    "                      again from the journal until the broker acknowledged it) and\n"
    "                      TOPIC/event every alarm event (QoS 1), as JSON; the broker\n"
    "                      away, the recording goes on and the samples follow when it is\n"
    "                      back; at the end it is waited for up to 10 s (default: none)\n"
    "  --mqtt-password-file FILE\n"
    "                      the password for the URL's user, the first line of FILE\n"
    "                      (default: the environment variable METROLOG_MQTT_PASSWORD);\n"
    "                      a password is never taken from the command line\n"
    "  --mqtt-cafile FILE  for mqtts://, the CA certificate(s) (PEM) that sign the\n"
    "                      broker's certificate (default: the system's CAs); the\n"
    "                      certificate and its host name are always checked\n"
    "  --mqtt-insecure     for mqtts://, check neither the broker's certificate nor its\n"
    "                      name (anyone between could read and change the data)\n"
    "  --mqtt-discovery    publish Home Assistant discovery configurations (retained)\n"
    "                      for the reading as a sensor\n"
    "\n"
    "CONDITION: above VALUE, below VALUE, outside LOW..HIGH, inside LOW..HIGH, overload\n"
    "or silent DURATION, then optionally for DURATION and hysteresis VALUE: \"below 3V\",\n"
    "\"outside 4.9..5.1V for 5 s\", \"above 1kohm hysteresis 50ohm\", \"silent 10 s\".\n"
    "VALUE may carry an SI prefix and a unit (V, V=, V~, A, ohm, F, Hz, degC, degF, W, %);\n"
    "DURATION is a number with ms, s, min or h.\n"
    "\n"
    "The window's settings file, ~/.config/Metrolog/Metrolog.ini, sets the limits as in the\n"
    "window: [UT71] maxcounts (default 20000), [DB] maxrecords, the samples after which the\n"
    "recording stops (default 1000000), and [DB] keeprecordings, the ended recordings the\n"
    "default journal folder keeps (default 50; 0 keeps all).\n"
    "\n"
    "Ctrl+C, SIGTERM or SIGHUP end the recording with the output complete, and so does\n"
    "the reader of --output - going away (| head). Exit status: 0 recorded, 1 the device,\n"
    "the journal or the output could not be opened or written, or the meter sent nothing\n"
    "and no sample was taken, 2 bad usage.\n";

namespace {

// Why a workbook cannot hold the samples the run may take (the first, then
// one per interval), or an empty text.
QString workbookLimitError(const QString &file, long long interval, long long duration, long long count)
{
    // The planned sample count is the first sample plus one per interval. If the limit is the
    // help's 1048575, then --interval 1 with --duration 1048575 plans 1048575 / 1 + 1 = 1048576
    // samples and is refused. The option bounds keep interval at least 1, so the division is
    // defined.
    const long long limit = RecordExporter::MaxWorkbookRows;
    QString planned;
    // A zero count or duration means the run has no end of its own and is never refused here.
    if (count > limit)
        planned = QStringLiteral("--count asks for %1").arg(count);
    else if (duration > 0 && duration / interval + 1 > limit)
        planned = QStringLiteral("--duration %1 at --interval %2 takes up to %3")
                      .arg(duration)
                      .arg(interval)
                      .arg(duration / interval + 1);
    // An empty text tells the caller that the workbook can hold the planned samples.
    if (planned.isEmpty())
        return QString();
    return QStringLiteral("--output %1: a workbook holds at most %2 samples, %3; write .csv, .txt or .db "
                          "instead")
        .arg(file)
        .arg(limit)
        .arg(planned);
}

// The MQTT options of the command line; nothing, with the error said and
// `status` set, when they are wrong. No --mqtt and no other MQTT option
// gives an empty MqttOptions in `options` and true.
bool mqttOptions(const CommandLine &line, std::optional<MqttOptions> &options, int &status)
{
    // All five MQTT options are read first so that a stray one given without --mqtt can be named.
    const std::optional<QString> url = line.option(QStringLiteral("mqtt"));
    const std::optional<QString> passwordFile = line.option(QStringLiteral("mqtt-password-file"));
    const std::optional<QString> caFile = line.option(QStringLiteral("mqtt-cafile"));
    const bool insecure = line.flag(QStringLiteral("mqtt-insecure"));
    const bool discovery = line.flag(QStringLiteral("mqtt-discovery"));
    if (!url) {
        // Only the first stray option in this order is named: --mqtt-cafile and --mqtt-discovery
        // without --mqtt report only --mqtt-cafile.
        const char *alone = passwordFile ? "--mqtt-password-file"
            : caFile                     ? "--mqtt-cafile"
            : insecure                   ? "--mqtt-insecure"
            : discovery                  ? "--mqtt-discovery"
                                         : nullptr;
        if (alone)
            status = reportError(QStringLiteral("%1 goes with --mqtt URL; see --help").arg(QLatin1String(alone)), 2);
        // With no stray option this returns true without assigning `options`; a stray one returns
        // false with status 2.
        return alone == nullptr;
    }
    QString error;
    const std::optional<MqttUrl> parsed = parseMqttUrl(*url, &error);
    if (!parsed) {
        status = reportError(QStringLiteral("--mqtt: ") + error, 2);
        return false;
    }
    if (!parsed->tls && (caFile || insecure)) {
        status = reportError(QStringLiteral("%1 is for a TLS connection, an mqtts:// URL")
                                 .arg(caFile ? QStringLiteral("--mqtt-cafile") : QStringLiteral("--mqtt-insecure")),
                             2);
        return false;
    }
    if (caFile && insecure) {
        status = reportError(QStringLiteral("give --mqtt-cafile or --mqtt-insecure, not both"), 2);
        return false;
    }
    if (caFile) {
        // Said now, before the meter is opened, not once connecting begins.
        QFile ca(*caFile);
        // The file is opened only to check that it can be read; only the path is kept, and the
        // file closes when `ca` goes out of scope. This error takes reportError's default status,
        // not the usage status 2.
        if (!ca.open(QIODevice::ReadOnly)) {
            status = reportError(QStringLiteral("--mqtt-cafile %1: %2").arg(*caFile, ca.errorString()));
            return false;
        }
    }
    MqttOptions mqtt;
    mqtt.url = *parsed;
    mqtt.caFile = caFile.value_or(QString());
    mqtt.insecure = insecure;
    mqtt.discovery = discovery;
    // The password comes from the file only when the URL names a user, and from the environment
    // when a user is named without a file; with no user, `password` keeps its default.
    if (passwordFile) {
        if (parsed->user.isEmpty()) {
            status = reportError(QStringLiteral("--mqtt-password-file needs a user name in the URL "
                                                "(mqtt://USER@HOST/TOPIC)"),
                                 2);
            return false;
        }
        // A password file that cannot be read is reported with reportError's default status, not
        // as a usage mistake.
        if (!readMqttPasswordFile(*passwordFile, mqtt.password, &error)) {
            status = reportError(QStringLiteral("--mqtt-password-file ") + error);
            return false;
        }
    } else if (!parsed->user.isEmpty()) {
        mqtt.password = mqttPasswordFromEnvironment();
    }
    // Options are assigned only after every check has passed, so a false return never leaves a
    // half-filled MqttOptions behind.
    options = mqtt;
    return true;
}

// The condition of an option, or nothing with the parser's message said
// as a usage error.
std::optional<AlarmCondition> conditionOption(const QString &option, const QString &text, int &status)
{
    // `status` is set only when parsing fails, and callers then return nothing at once without
    // setting it again.
    AlarmCondition::Parsed parsed = AlarmCondition::parse(text);
    if (!parsed.condition)
        status = reportError(QStringLiteral("--%1: %2").arg(option, parsed.error), 2);
    return parsed.condition;
}

} // namespace

std::optional<RecordOptions> readRecordOptions(const QStringList &arguments, int &status)
{
    // Sets the exit status and returns nothing. Every refusal below goes through it, except where
    // a helper has already set `status`.
    const auto refuse = [&status](int exitStatus) -> std::optional<RecordOptions> {
        status = exitStatus;
        return std::nullopt;
    };
    // The first list names the options that take a value and the second the flags; --output and
    // --alarm are read with values(), which gives every occurrence.
    CommandLine line(arguments, {QStringLiteral("interval"), QStringLiteral("duration"), QStringLiteral("count"),
                                 QStringLiteral("output"), QStringLiteral("journal"),
                                 QStringLiteral("max-counts"), QStringLiteral("alarm"), QStringLiteral("on-alarm"),
                                 QStringLiteral("start-when"), QStringLiteral("stop-when"), QStringLiteral("mqtt"),
                                 QStringLiteral("mqtt-password-file"), QStringLiteral("mqtt-cafile")},
                     {QStringLiteral("mqtt-insecure"), QStringLiteral("mqtt-discovery")});
    // The return value of printHelp becomes the exit status.
    if (line.helpRequested())
        return refuse(printHelp(RecordUsage, RecordHelp));
    if (!line.isValid())
        return refuse(reportError(line.error(), 2));
    if (line.operands().size() > 1)
        return refuse(reportError(QStringLiteral("record takes one DEVICE; see --help"), 2));
    // Interval defaults to 1 and must lie in 1..86400. Duration and count default to 0, meaning no
    // end, and must be at least 1 when given.
    const std::optional<long long> interval = line.number(QStringLiteral("interval"), 1, 1, 86400);
    const std::optional<long long> duration = line.number(QStringLiteral("duration"), 0, 1);
    const std::optional<long long> count = line.number(QStringLiteral("count"), 0, 1);
    const std::optional<Settings> settings = commandSettings(line);
    // All four failures are reported with line.error(), so number() and commandSettings() must
    // leave their message there.
    if (!interval || !duration || !count || !settings)
        return refuse(reportError(line.error(), 2));
    // As the window at its start, the port it last used when none is named.
    const QString device = line.operands().isEmpty() ? settings->serialPort : line.operands().front();
    // Empty only when no DEVICE is given and the settings file names no port.
    if (device.isEmpty())
        return refuse(reportError(QStringLiteral("no DEVICE given, and the settings file %1 names no [Serial] "
                                                 "serialport; give DEVICE or choose a port in the window")
                                      .arg(Settings::defaultPath()),
                                  2));
    // The options' presence decides, not their values: giving both is refused whatever the numbers
    // are.
    if (line.option(QStringLiteral("duration")) && line.option(QStringLiteral("count")))
        return refuse(reportError(QStringLiteral("give --duration or --count, not both"), 2));
    // A value of - turns on streaming and may appear only once. Every other value must carry an
    // export extension and is kept in `outputs` in the order given.
    bool streaming = false;
    QStringList outputs;
    for (const QString &output : line.values(QStringLiteral("output"))) {
        if (output == QLatin1String("-") && streaming)
            return refuse(reportError(QStringLiteral("give --output - once"), 2));
        if (output == QLatin1String("-"))
            streaming = true;
        else if (!hasExportExtension(output))
            return refuse(reportError(extensionError(output), 2));
        else
            outputs.append(output);
    }
    // Each workbook output is checked against the planned sample count. `workbook` records that at
    // least one exists, and the first workbook that cannot hold the run refuses it.
    bool workbook = false;
    for (const QString &output : outputs) {
        if (RecordExporter::FormatOf(output) != RecordExporter::Format::Workbook)
            continue;
        workbook = true;
        const QString tooMany = workbookLimitError(output, *interval, *duration, *count);
        if (!tooMany.isEmpty())
            return refuse(reportError(tooMany, 2));
    }
    // Alarms are parsed in order. The first bad one returns nothing directly rather than through
    // refuse, so the 2 that conditionOption set stands.
    std::vector<AlarmCondition> alarms;
    for (const QString &text : line.values(QStringLiteral("alarm"))) {
        const std::optional<AlarmCondition> alarm = conditionOption(QStringLiteral("alarm"), text, status);
        if (!alarm)
            return std::nullopt;
        alarms.push_back(*alarm);
    }
    // Index 0 is --start-when and index 1 is --stop-when, matching the startWhen and stopWhen
    // assignments below; an absent option leaves its slot empty.
    std::optional<AlarmCondition> triggers[2];
    const QString triggerNames[2] = {QStringLiteral("start-when"), QStringLiteral("stop-when")};
    for (int i = 0; i < 2; ++i) {
        if (const std::optional<QString> text = line.option(triggerNames[i])) {
            triggers[i] = conditionOption(triggerNames[i], *text, status);
            if (!triggers[i])
                return std::nullopt;
        }
    }
    const std::optional<QString> onAlarm = line.option(QStringLiteral("on-alarm"));
    // --on-alarm runs only when an --alarm is raised, so it is refused without one. The command
    // itself is then checked by AlarmProgramRunner before anything starts.
    if (onAlarm && alarms.empty())
        return refuse(reportError(QStringLiteral("--on-alarm runs at an --alarm; give one"), 2));
    if (onAlarm) {
        if (const QString problem = AlarmProgramRunner::commandProblem(*onAlarm); !problem.isEmpty())
            return refuse(reportError(QStringLiteral("--on-alarm \"%1\" %2").arg(*onAlarm, problem), 2));
    }
    std::optional<MqttOptions> mqtt;
    // `mqtt` stays empty without --mqtt; on false, mqttOptions has already set the status.
    if (!mqttOptions(line, mqtt, status))
        return std::nullopt;
    const std::optional<QString> journalFile = line.option(QStringLiteral("journal"));
    // Without --journal there is no path to compare, so no output is refused here.
    for (const QString &output : outputs) {
        if (journalFile && sameFile(*journalFile, output))
            return refuse(
                reportError(QStringLiteral("--output %1 is the journal file; give another name").arg(output), 2));
    }
    for (const QString &output : outputs) {
        // The output is written only when the recording ends, perhaps days
        // later: a target that cannot be written is said now.
        AtomicFile probe(output);
        // The probes run after every usage check, so a usage mistake exits with 2 before any
        // output path is opened. A failed probe takes reportError's default status.
        if (!probe.open())
            return refuse(reportError(RecordExporter::ResultMessage(-1, output, probe.reason())));
    }

    // Only a command line that passed every check reaches here. --max-counts arrives inside
    // `settings`, which commandSettings built from the line.
    RecordOptions options;
    options.device = device;
    options.interval = *interval;
    options.duration = *duration;
    options.count = *count;
    options.settings = *settings;
    options.outputs = outputs;
    options.streaming = streaming;
    options.workbook = workbook;
    options.journalFile = journalFile;
    options.alarms = alarms;
    options.onAlarm = onAlarm;
    options.startWhen = triggers[0];
    options.stopWhen = triggers[1];
    options.mqtt = mqtt;
    return options;
}

} // namespace metrolog
