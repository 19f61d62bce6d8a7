#pragma once
// The appearance effects of typed characters, shared by the two typing text decors: an element
// that started `time` ms ago is scaled about the centre of its box, moved and faded while its
// effect runs. Codes: 1 "Normal", 2 "Spit", 3 "Bang", 4 "Jump", 5 "Fade", 6 "Shutter",
// 7 "Flicker", 8 "Stretch", 9 "OffCenter", 10 "Rise", 11 "Wave", 12 "Spring", 13 "Splash".

#include "raster/geometry.h"

class CTextStyle;
class CTransform2D;

// "Bang" shakes this long after it has shrunk.
inline constexpr int kBangShakeMs = 250;

// The seeds of the random offsets: "Bang" shakes with bangSeed, "OffCenter" scatters with
// scatterSeed; a decor changes them every frame so that the offsets move.
struct CTypingEffectSeeds {
  unsigned bang = 0;
  unsigned scatter = 0;
};

// Composes the effect of an element into the transform (which maps the element's picture to the
// decor) and returns the milliseconds it still runs (0: ended, the element is plain). A speed of
// 0 is plain at once. box is the element's box (its picture); size is the style's size. An
// unknown code is the fatal "Internal Error" of the calling file's id and line.
int ApplyTypingEffectTo(int effect, unsigned speed, int time, const CTypingEffectSeeds& seeds,
                        CTransform2D& transform, const CIntRect& box, int size, int fileId,
                        int line);

// The time an effect needs from its start: its speed, 250 ms more for "Bang", 0 for speed 0.
int TypingEffectDuration(int effect, unsigned speed);
