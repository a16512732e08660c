/*
 * Wraps the platform's reading and writing of an image list and carries three header bytes from
 * one to the other in a member. They are picked up before the platform reads and laid over its
 * output after it writes.
 */
#include "zt/zcl/uZCLImageList.h"

namespace zt {

namespace {

// The offset counts from the start of the stream, not from the position at which the list begins
// to be read.
constexpr rtl::Int64 kPieceOffset = 6;
constexpr Integer kPieceSize = 3;
constexpr rtl::Int64 kMinStreamSize = 19;

// Restores the stream's position when it goes out of scope.
class TKeepPosition {
 public:
  explicit TKeepPosition(rtl::TStream* stream) : fStream(stream), fPosition(stream->Position()) {}
  ~TKeepPosition() {
    // An exception that left the destructor would end the program, so a failing seek is swallowed.
    try {
      fStream->SetPosition(fPosition);
    } catch (...) {
    }
  }
  TKeepPosition(const TKeepPosition&) = delete;
  TKeepPosition& operator=(const TKeepPosition&) = delete;

 private:
  rtl::TStream* fStream;
  rtl::Int64 fPosition;
};

}  // namespace

void TZCLCustImageList::ReadData(rtl::TStream* stream) {
  // Cleared first, so that a short stream or a short read leaves no bytes from an earlier load.
  fVariablePiece.clear();
  if (stream->Size() >= kMinStreamSize) {
    // The guard's block ends before the platform reads, which therefore starts at the caller's
    // position.
    TKeepPosition keep(stream);
    Byte piece[kPieceSize];
    stream->SetPosition(kPieceOffset);
    if (stream->Read(piece, kPieceSize) == kPieceSize) fVariablePiece.assign(piece, piece + kPieceSize);
  }
  vcl::TCustomImageList::ReadData(stream);
}

void TZCLCustImageList::WriteData(rtl::TStream* stream) {
  vcl::TCustomImageList::WriteData(stream);
  // Runs after the platform's writing, as the bytes replace ones already in the stream; a stream
  // too short is left alone.
  if (fVariablePiece.size() != size_t(kPieceSize) || stream->Size() < kMinStreamSize) return;
  TKeepPosition keep(stream);
  stream->SetPosition(kPieceOffset);
  stream->WriteBuffer(fVariablePiece.data(), kPieceSize);
}

}  // namespace zt
