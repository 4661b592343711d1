#pragma once

#include <QByteArray>

// Whether bytes that start like an image are that image throughout: a PNG
// signature followed by a page of HTML is not a PNG. PNG and JPEG are
// decoded whole; the other kinds' containers are checked for their length.
namespace ImageCheck {
enum class Kind { Png, Jpeg, Gif, Webp, Heic };
bool wholeImage(Kind kind, const QByteArray &bytes);
} // namespace ImageCheck
