/*
 * Takes whole files as byte arrays and decodes them at fixed offsets through valueAt(), which the
 * three parsers and float3At() share. Numbers are copied in the host's byte order, so these
 * little-endian files read correctly on a little-endian machine. Malformed input raises no error:
 * it shows as zeros, empty members or a false valid flag, which the caller has to check.
 */
#pragma once
// Readers for the files the mesh writers produce, just enough to check them: the parts of a
// .glb, the header and records of a binary PLY, the triangles of a binary STL.

#include "base/math/Float3.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <cstring>

using Tesserin::Base::Math::Float3;

// A file that cannot be opened gives the same empty array as an empty file.
inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies byte by byte because the offsets need not be aligned, as with 13-byte PLY faces. A read
// past either end gives zero.
template <typename T> T valueAt(const QByteArray& bytes, qsizetype offset) {
    T value{};
    if (offset >= 0 && offset + qsizetype(sizeof value) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

inline Float3 float3At(const QByteArray& bytes, qsizetype offset) {
    return {valueAt<float>(bytes, offset), valueAt<float>(bytes, offset + 4),
            valueAt<float>(bytes, offset + 8)};
}

struct Glb {
    bool valid = false;
    std::uint32_t declaredLength = 0;
    QJsonObject json;
    QByteArray bin;
};

// The JSON chunk's length is at byte 12, its type at 16 and its text at 20; the binary chunk
// follows it and may be absent. The declared length is stored without being compared to the real
// size.
inline Glb parseGlb(const QByteArray& bytes) {
    Glb glb;
    if (bytes.size() < 20 || !bytes.startsWith("glTF") || valueAt<std::uint32_t>(bytes, 4) != 2)
        return glb;
    glb.declaredLength = valueAt<std::uint32_t>(bytes, 8);
    const auto jsonLength = valueAt<std::uint32_t>(bytes, 12);
    if (bytes.mid(16, 4) != "JSON")
        return glb;
    glb.json = QJsonDocument::fromJson(bytes.mid(20, jsonLength)).object();
    const qsizetype binAt = 20 + qsizetype(jsonLength);
    if (binAt + 8 <= bytes.size()) {
        // The length is given because the chunk type ends in a zero byte, which a plain string
        // literal would drop.
        if (bytes.mid(binAt + 4, 4) != QByteArray("BIN\0", 4))
            return glb;
        glb.bin = bytes.mid(binAt + 8, valueAt<std::uint32_t>(bytes, binAt));
    }
    glb.valid = true;
    return glb;
}

struct Ply {
    QMap<QString, qint64> counts; // element name -> count
    QStringList properties;       // "element.property"
    QByteArray data;              // everything after the header
};

inline Ply parsePly(const QByteArray& bytes) {
    Ply ply;
    const qsizetype end = bytes.indexOf("end_header\n");
    if (end < 0)
        return ply;
    QString element;
    for (const QByteArray& line : bytes.left(end).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "element") {
            element = QString::fromLatin1(words[1]);
            ply.counts[element] = words[2].toLongLong();
        } else if (words.size() >= 3 && words[0] == "property") {
            // The name is the last word, both in "property float x" and in a longer list property.
            ply.properties << element + "." + QString::fromLatin1(words.last());
        }
    }
    // 11 is the length of "end_header" with its line feed.
    ply.data = bytes.mid(end + 11);
    return ply;
}

struct StlTriangle {
    Float3 normal;
    Float3 vertices[3];
};

inline QList<StlTriangle> parseStl(const QByteArray& bytes, std::uint32_t* declared = nullptr) {
    QList<StlTriangle> triangles;
    const auto count = valueAt<std::uint32_t>(bytes, 80);
    if (declared)
        *declared = count;
    // Runs to the end of the bytes instead of trusting the count, so a caller can compare the two.
    // A record is twelve floats and two more bytes: 48 + 2 = 50.
    for (qsizetype at = 84; at + 50 <= bytes.size(); at += 50)
        triangles.append(
            {float3At(bytes, at),
             {float3At(bytes, at + 12), float3At(bytes, at + 24), float3At(bytes, at + 36)}});
    return triangles;
}
