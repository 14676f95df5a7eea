/*
 * Turns the player's current speed code into text and draws it into the base class's picture. The
 * value passed in only switches the indicator on or off; the speed itself is asked of the player
 * at each draw.
 */
#include "JovFilePlayer/preview/osd/CSpeedOsdWnd.h"

#include <QPainter>

namespace {

constexpr QRgb kHalfBlack = 0x80000000;  // premultiplied

struct SpeedText {
  INT code;
  const char* text;
};
// Apart from 1 and 2, a reverse speed's code is the forward one plus 200: 101 is x1/4 and 301 is
// -x1/4.
constexpr SpeedText kSpeedTexts[] = {
    {1, "x1"},      {2, "-x1"},     {100, "x1/2"},   {300, "-x1/2"}, {101, "x1/4"}, {301, "-x1/4"}, {102, "x1/8"},
    {302, "-x1/8"}, {103, "x1/16"}, {303, "-x1/16"}, {200, "x2"},    {400, "-x2"},  {201, "x4"},    {401, "-x4"},
    {202, "x8"},    {402, "-x8"},   {203, "x16"},    {403, "-x16"},  {250, "x1.5"}, {450, "-x1.5"},
};

}  // namespace

QString SpeedCodeText(INT code) {
  for (const SpeedText& entry : kSpeedTexts)
    if (entry.code == code) return QString::fromLatin1(entry.text);
  return {};
}

// The longest text in the table sizes the picture, so no speed is cut off.
CSpeedOsdWnd::CSpeedOsdWnd(QWidget* parent) : COsdLayerWnd(parent, QStringLiteral("-x1/16")) { SetPictureSize(0); }

void CSpeedOsdWnd::Draw(QImage& picture, INT value) {
  if (value == 0 || !player_) return;
  PlayState state = PlayState_Stopped;
  INT code = 0;
  // The speed is asked for only once the state is known to be playing; a failed call shows
  // nothing.
  if (FAILED(player_->GetPlayState(&state)) || state != PlayState_Playing || FAILED(player_->GetPlaySpeed(&code))) {
    return;
  }
  const QString text = SpeedCodeText(code);
  // Tested before the fill, so an unknown code leaves no empty dark box.
  if (text.isEmpty()) return;
  picture.fill(kHalfBlack);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::white);
  painter.setFont(IndicatorFont());
  painter.drawText(picture.rect(), Qt::AlignCenter, text);
}
