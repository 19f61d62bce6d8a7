#pragma once
// The interface of every persistent object: one Serialize for both directions, through a
// CSerialStream made for reading or for writing.

class CSerialStream;

class CSerializable {
 public:
  virtual ~CSerializable() = default;
  // Transfers every field through the stream, in one order for both directions.
  virtual void Serialize(CSerialStream& stream) = 0;
};
