#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace metrolog {

// A settings file, "Metrolog.ini", in a scratch folder, written and read
// back byte for byte.
class IniFileTest : public testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("Metrolog.ini")); }

    void writeFile(const std::string &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string readFile() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return "<no file>";
        return file.readAll().toStdString();
    }

    QTemporaryDir dir;
};

} // namespace metrolog
