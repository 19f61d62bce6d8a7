#pragma once
// The mouse wheel's travel in notches. A wheel message carries its travel in 120ths of a notch;
// fine-grained wheels send less than 120 at a time, so what does not make a whole notch is
// carried over to the next message of the same reader.

// The whole notches in `remainder` + `delta` (toward zero, signed: up is positive); what is
// left stays in `remainder` for the next call.
int WheelDeltaToNotches(int delta, int& remainder);
