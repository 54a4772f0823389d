#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>

// Reads a text file in large blocks and hands them on as UTF-8, whatever the file's
// encoding: UTF-8 with or without a byte order mark, UTF-16 with one, or Latin-1. The mark
// itself is never handed on. A block may end inside a character; the next one goes on.
class Utf8Stream final
{
public:
    enum class Encoding { Detect, Utf8, Utf16, Latin1 };

    // The file is read in blocks of this size, unless told otherwise.
    static constexpr qint64 kBlockBytes = 4 << 20;

    explicit Utf8Stream(const QString& path, Encoding encoding = Encoding::Detect);

    // False, with the reason in error(), when the file cannot be read.
    bool open();
    // Appends the next block to `out`; false at the end of the file or on a read error.
    bool readBlock(std::string& out);
    // The encoding the mark at the start named, or the one given; Utf8 when nothing tells.
    Encoding encoding() const { return m_encoding; }
    // Smaller blocks for a look at the first lines.
    void setBlockBytes(qint64 bytes) { m_blockBytes = bytes; }
    qint64 bytesRead() const { return m_bytesRead; }
    qint64 size() const { return m_size; }
    QString error() const { return m_error; }

    // The encoding that a file's first bytes name by their mark (Utf8 without one).
    static Encoding detect(const QByteArray& firstBytes);
    // The encoding the first bytes are likely in: that of their mark; without one, Latin-1
    // when they are no valid UTF-8 (a character cut at their end aside), else UTF-8.
    static Encoding guess(const QByteArray& firstBytes);

private:
    void skipMark(QByteArray& block);
    void appendDecoded(const QByteArray& block, std::string& out);

    QFile m_file;
    Encoding m_encoding;
    QStringDecoder m_utf16;
    QString m_error;
    QByteArray m_block;
    qint64 m_blockBytes = kBlockBytes;
    qint64 m_bytesRead = 0;
    qint64 m_size = 0;
    bool m_atStart = true;
};
