#include "transfer/Utf8Stream.h"

#include <algorithm>

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeMark("\xFF\xFE", 2);
const QByteArray kUtf16BeMark("\xFE\xFF", 2);

}  // namespace

Utf8Stream::Utf8Stream(const QString& path, Encoding encoding) : m_file(path), m_encoding(encoding)
{
}

bool Utf8Stream::open()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    if (m_encoding == Encoding::Detect || m_encoding == Encoding::Utf16) {
        const Encoding marked = detect(m_file.peek(3));
        if (m_encoding == Encoding::Detect || marked == Encoding::Utf16)
            m_encoding = marked;
    }
    if (m_encoding == Encoding::Utf16) {
        // Without a mark UTF-16 is taken as little-endian, as Windows writes it.
        const bool bigEndian = m_file.peek(2) == kUtf16BeMark;
        m_utf16 = QStringDecoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    }
    return true;
}

Utf8Stream::Encoding Utf8Stream::detect(const QByteArray& firstBytes)
{
    if (firstBytes.startsWith(kUtf16LeMark) || firstBytes.startsWith(kUtf16BeMark))
        return Encoding::Utf16;
    return Encoding::Utf8;
}

Utf8Stream::Encoding Utf8Stream::guess(const QByteArray& firstBytes)
{
    if (detect(firstBytes) == Encoding::Utf16)
        return Encoding::Utf16;
    // A UTF-8 character is at most 4 bytes: one cut at the end is left out of the look.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(firstBytes.first(std::max<qsizetype>(0, firstBytes.size() - 3)));
    return utf8.hasError() ? Encoding::Latin1 : Encoding::Utf8;
}

bool Utf8Stream::readBlock(std::string& out)
{
    m_block.resize(m_blockBytes);
    const qint64 read = m_file.read(m_block.data(), m_blockBytes);
    if (read < 0) {
        m_error = m_file.errorString();
        return false;
    }
    if (read == 0)
        return false;
    m_block.resize(read);
    m_bytesRead += read;
    if (m_atStart) {
        skipMark(m_block);
        m_atStart = false;
    }
    appendDecoded(m_block, out);
    return true;
}

void Utf8Stream::skipMark(QByteArray& block)
{
    if (m_encoding == Encoding::Utf8 && block.startsWith(kUtf8Mark))
        block.remove(0, kUtf8Mark.size());
    else if (m_encoding == Encoding::Utf16 && (block.startsWith(kUtf16LeMark) || block.startsWith(kUtf16BeMark)))
        block.remove(0, 2);
}

void Utf8Stream::appendDecoded(const QByteArray& block, std::string& out)
{
    switch (m_encoding) {
    case Encoding::Detect:
    case Encoding::Utf8:
        out.append(block.constData(), size_t(block.size()));
        return;
    case Encoding::Utf16: {
        // The decoder keeps a half character at the block's end for the next block.
        const QString decoded = m_utf16.decode(block);
        const QByteArray utf8 = decoded.toUtf8();
        out.append(utf8.constData(), size_t(utf8.size()));
        return;
    }
    case Encoding::Latin1:
        out.reserve(out.size() + size_t(block.size()) * 2);
        for (const char byte : block) {
            const auto code = static_cast<unsigned char>(byte);
            if (code < 0x80) {
                out.push_back(byte);
            } else {
                out.push_back(char(0xC0 | (code >> 6)));
                out.push_back(char(0x80 | (code & 0x3F)));
            }
        }
        return;
    }
}
