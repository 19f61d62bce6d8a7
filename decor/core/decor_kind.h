#pragma once
// The numeric kind every decor class answers from CDecor::GetKind. Callers tell decors apart by
// these numbers, never by run-time type information. Derived classes answer their base's kind
// unless they appear here; 3012, 3013, 3014, 3016 and 3018 belong to no class.

inline constexpr int kDecorNode = 1000;
inline constexpr int kDecorImageBase = 1001;
inline constexpr int kDecorMovie = 1002;
inline constexpr int kDecorLine = 1003;
inline constexpr int kDecorColor = 1004;
inline constexpr int kDecorText = 1005;
inline constexpr int kDecorBalloon = 1006;
inline constexpr int kDecorImage = 2000;
inline constexpr int kDecorWindow = 2001;
inline constexpr int kDecorBuffer = 2002;
inline constexpr int kDecorMask = 2003;
inline constexpr int kDecorEffect = 2004;
inline constexpr int kDecor3DStage = 2005;
inline constexpr int kDecor3DNode = 2006;
inline constexpr int kDecor3DObject = 2007;
inline constexpr int kDecor3DModel = 2008;
inline constexpr int kDecor3DImage = 2009;
inline constexpr int kDecor3DColor = 2010;
inline constexpr int kDecor3DAnimation = 2011;
inline constexpr int kDecor3DControl = 2012;
inline constexpr int kDecor3DButton = 2013;
inline constexpr int kDecor3DNumber = 2014;
inline constexpr int kDecorOutline = 3000;
inline constexpr int kDecorFrame = 3001;
inline constexpr int kDecorDynamicText = 3002;
inline constexpr int kDecorStaticText = 3003;
inline constexpr int kDecorSubStage = 3004;
inline constexpr int kDecorHit = 3005;
inline constexpr int kDecorButtonEx = 3006;
inline constexpr int kDecorSnapshot = 3007;
inline constexpr int kDecorCopy = 3008;
inline constexpr int kDecorObject = 3009;
inline constexpr int kDecorControl = 3010;
inline constexpr int kDecorButton = 3011;
inline constexpr int kDecorSlider = 3015;
inline constexpr int kDecorEdit = 3017;
inline constexpr int kDecorNumber = 3019;
inline constexpr int kDecorAnimation = 3020;

// Hit modes: how a decor answers a hit test.
inline constexpr int kHitNone = 1;     // never hit unless the test is forced
inline constexpr int kHitRect = 2;     // anywhere inside {0, 0, width, height}
inline constexpr int kHitEllipse = 3;  // inside the ellipse inscribed in that rectangle
inline constexpr int kHitDetail = 4;   // where the picture's alpha is high enough

// The space kind of the engine's own stages; the game's stages use 200. Below 500 a decor's
// scale factors are never negative.
inline constexpr int kEngineSpaceKind = 500;
