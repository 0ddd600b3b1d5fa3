#include "records/analysis_result.h"

#include "records/image_bounds.h"

namespace {

// The fat and the colour result share one layout and differ only in the magic:
// magic, time, value, width, height, then height rows of width float32.
bool ReadResult(CInStream& stream, std::int32_t magic, std::int64_t& time, double& value,
                vigra::BasicImage<float>& image) {
  std::int32_t stored = 0;
  if (!stream.ReadLong(stored) || stored != magic) return false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!stream.ReadInt64(time) || !stream.ReadDouble(value) || !stream.ReadLong(width) ||
      !stream.ReadLong(height))
    return false;
  if (width <= 0 || height <= 0) return false;
  if (!ExpectImageBytes(stream, width, height, sizeof(float))) return false;
  // Every pixel is read next, so the new storage need not be cleared first.
  if (image.width() != width || image.height() != height)
    image.resize(width, height, vigra::SkipInitialization);
  // The rows lie back to back in the image as in the file: one read moves them
  // all (the pixel count fits an int, as the size check made sure).
  return stream.ReadFloats(image.begin(), width * height);
}

bool WriteResult(COutStream& stream, std::int32_t magic, std::int64_t time, double value,
                 const vigra::BasicImage<float>& image) {
  const std::int32_t width = static_cast<std::int32_t>(image.width());
  const std::int32_t height = static_cast<std::int32_t>(image.height());
  if (!stream.WriteLong(magic) || !stream.WriteInt64(time) || !stream.WriteDouble(value) ||
      !stream.WriteLong(width) || !stream.WriteLong(height))
    return false;
  for (std::int32_t y = 0; y < height; ++y)
    if (!stream.WriteFloats(image[y], width)) return false;
  return true;
}

}  // namespace

bool CFatAnalysisResult::Read(CInStream& stream) {
  return ReadResult(stream, kMagic, time, value, result);
}

bool CFatAnalysisResult::Write(COutStream& stream) const {
  return WriteResult(stream, kMagic, time, value, result);
}

bool CColorAnalysisResult::Read(CInStream& stream) {
  return ReadResult(stream, kMagic, time, value, result);
}

bool CColorAnalysisResult::Write(COutStream& stream) const {
  return WriteResult(stream, kMagic, time, value, result);
}

// The combined time is read, and written, even when a part failed.
bool CFatAndColorAnalysisResult::Read(CInStream& stream) {
  std::int32_t stored = 0;
  if (!stream.ReadLong(stored) || stored != kMagic) return false;
  const bool parts = fat.Read(stream) && color.Read(stream);
  const bool timeRead = stream.ReadInt64(time);
  return parts && timeRead;
}

bool CFatAndColorAnalysisResult::Write(COutStream& stream) const {
  if (!stream.WriteLong(kMagic)) return false;
  const bool parts = fat.Write(stream) && color.Write(stream);
  const bool timeWritten = stream.WriteInt64(time);
  return parts && timeWritten;
}
