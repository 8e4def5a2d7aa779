// Reading data files against the machine's limits:
//   - every entry of a generated archive of about 50 MB of mixed files (text, XML, random bytes,
//     pictures) through CResource, against zlib inflating the same entries from memory;
//   - the loose copy of the same files through CResource, against plain open/read/close;
//   - lookups of every name in archives of 2,000 and 20,000 entries (time per lookup).
// Every reader sums the bytes it gets, so each one touches all of them. Each case runs 5 times,
// interleaved; the ratios of the medians are printed last.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "bench_rounds.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_vfs.h"

using namespace Quenlor;

namespace {

// Built once by MakeCorpus and read by every benchmark. `names` keeps the files in the order they
// were added. `image` keeps the archive's table, whose offsets point into `archive`. The zlib
// baseline walks that table directly instead of going through CResource.
struct Corpus {
  std::string folder;
  std::vector<std::string> names;
  vaskpack::ArchiveImage image;
  std::string archive;  // the archive's bytes, for the in-memory baseline
  uint64_t unpackedBytes = 0;
  std::vector<char> buffer;  // the baselines' output, as large as the largest file
};

// Set by MakeCorpus before any benchmark runs and deleted at the end of main; every benchmark
// dereferences it without a check.
Corpus* g_corpus = nullptr;

// Text of exactly `size` bytes made of the 14 words below, about one word in twelve followed by a
// full stop and a newline; the final resize cuts the last word wherever `size` falls.
std::string Words(std::mt19937& random, size_t size) {
  static const char* const kWords[] = {"coral", "reef", "shell", "bubble", "tide", "current", "pearl",
                                       "kelp",  "fin",  "scale", "sand",   "deep", "light",   "wave"};
  std::string text;
  while (text.size() < size) {
    text += kWords[random() % 14];
    text += (random() % 12 == 0) ? ".\n" : " ";
  }
  text.resize(size);
  return text;
}

// An XML header followed by item lines with random attributes, cut to exactly `size` bytes, so the
// last line may be left unfinished.
std::string Xml(std::mt19937& random, size_t size) {
  std::string text = "<?xml version=\"1.0\"?>\n<level>\n";
  while (text.size() < size) {
    text += "  <item type=\"" + std::to_string(random() % 9) + "\" x=\"" + std::to_string(random() % 800) +
            "\" y=\"" + std::to_string(random() % 600) + "\" frame=\"" + std::to_string(random() % 32) + "\"/>\n";
  }
  text.resize(size);
  return text;
}

// Random bytes, which compress poorly; each byte is the low eight bits of one generator output.
std::string Random(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Raw 32-bit pixels: smooth gradients with a little noise, as pictures compress.
std::string Picture(std::mt19937& random, size_t size) {
  // The size is rounded down to whole 4-byte pixels (4099 becomes 4096) and rows are 256 pixels
  // wide, so pixel i sits at x = i % 256, y = i / 256. The char casts wrap, so each channel
  // repeats every 256 values.
  std::string bytes(size & ~size_t(3), '\0');
  const size_t width = 256;
  for (size_t i = 0; i < bytes.size() / 4; ++i) {
    const size_t x = i % width, y = i / width;
    bytes[i * 4 + 0] = static_cast<char>(x + (random() & 3));
    bytes[i * 4 + 1] = static_cast<char>(y + (random() & 3));
    bytes[i * 4 + 2] = static_cast<char>((x + y) / 2);
    bytes[i * 4 + 3] = static_cast<char>(0xFF);
  }
  return bytes;
}

// Adds the data as 8-byte words, read with memcpy so alignment does not matter, then adds the
// remaining bytes one at a time: 20 bytes give two words and four single bytes. The sum wraps on
// overflow; it only makes every byte read and feeds DoNotOptimize.
uint64_t Sum(const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint64_t sum = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    sum += word;
  }
  for (; i < size; ++i) sum += bytes[i];
  return sum;
}

bool MakeCorpus() {
  char pattern[] = "/tmp/vfs_benchXXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_corpus = new Corpus;
  Corpus& c = *g_corpus;
  c.folder = pattern;
  std::filesystem::create_directories(c.folder + "/loose/game");
  std::filesystem::create_directories(c.folder + "/packed");
  // A fixed seed gives the same names, sizes and contents on every run, so results from different
  // runs compare.
  std::mt19937 random(22);
  vaskpack::ArchiveBuilder builder;
  size_t largest = 0;
  // Files are added until the total reaches 50 MiB (52,428,800 bytes), so the last file takes the
  // total over that mark. Sizes run from 2,048 to 63,487 bytes, and pictures are twice that.
  for (int i = 0; c.unpackedBytes < (50u << 20); ++i) {
    const size_t size = 2048 + random() % (60u << 10);
    std::string name, content;
    // The four kinds take turns by index, and each name carries its index, so no name repeats.
    switch (i % 4) {
      case 0: name = "text" + std::to_string(i) + ".txt"; content = Words(random, size); break;
      case 1: name = "level" + std::to_string(i) + ".xml"; content = Xml(random, size); break;
      case 2: name = "noise" + std::to_string(i) + ".bin"; content = Random(random, size); break;
      default: name = "picture" + std::to_string(i) + ".raw"; content = Picture(random, size * 2); break;
    }
    // Every file goes both into the archive, with the builder choosing its packing, and into the
    // loose folder under the same name.
    builder.Add(name, content, vaskpack::Packing::Auto);
    vaskpack::WriteWholeFile(c.folder + "/loose/game/" + name, content);
    c.names.push_back(name);
    c.unpackedBytes += content.size();
    largest = std::max(largest, content.size());
  }
  c.image = builder.Image();
  c.archive = c.image.Bytes();
  vaskpack::WriteWholeFile(c.folder + "/packed/game.dat", c.archive);
  // One buffer as large as the largest file lets the plain-read and zlib baselines take any file
  // whole without reallocating.
  c.buffer.resize(largest);
  return true;
}

void BM_ArchiveThroughResource(benchmark::State& state) {
  Corpus& c = *g_corpus;
  // MakeCorpus wrote the archive as packed/game.dat; Init gets that path without the extension,
  // just as BM_Lookup gives CVFS::Open the root of its archive.
  CResourceManager::Instance().Init((c.folder + "/packed/game").c_str(), true);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (const std::string& name : c.names) {
      // A new CResource is made for every file on every pass, so each read includes the lookup and
      // the load as well as the copy.
      CResource resource(name);
      resource.Load();
      sum += Sum(resource.GetData(), resource.GetSize());
    }
  }
  benchmark::DoNotOptimize(sum);
  // Bytes processed are the unpacked size of all files per iteration, the same figure in all four
  // readers, so their throughputs compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.unpackedBytes));
}

// The same entries from the archive's bytes in memory: inflated by zlib, or summed as stored.
void BM_ArchiveZlibInMemory(benchmark::State& state) {
  Corpus& c = *g_corpus;
  uint64_t sum = 0;
  for (auto _ : state) {
    for (const vaskpack::TableEntry& entry : c.image.entries) {
      // `entry.offset` is used as a byte offset into the whole archive image.
      const unsigned char* stored = reinterpret_cast<const unsigned char*>(c.archive.data()) + entry.offset;
      // Entries with filter 0 are summed in place as stored, with no copy.
      if (entry.filter == 0) {
        sum += Sum(stored, entry.storedSize);
        continue;
      }
      // Other entries begin with their unpacked size as 4 bytes in host order, followed by the
      // compressed stream.
      uint32_t unpacked;
      std::memcpy(&unpacked, stored, 4);
      z_stream z{};
      // A window of -15 makes zlib read raw deflate data, with no zlib header or trailer.
      inflateInit2(&z, -15);
      z.next_in = const_cast<unsigned char*>(stored + 4);
      z.avail_in = entry.storedSize - 4;
      z.next_out = reinterpret_cast<unsigned char*>(c.buffer.data());
      // The output space is exactly the unpacked size, which the buffer can hold because it is as
      // large as the largest file. One inflate call with Z_FINISH is made per entry.
      z.avail_out = unpacked;
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
      sum += Sum(c.buffer.data(), unpacked);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.unpackedBytes));
}

void BM_LooseThroughResource(benchmark::State& state) {
  Corpus& c = *g_corpus;
  // The loose copy lives in loose/game, where MakeCorpus wrote the same files under the same
  // names.
  CResourceManager::Instance().Init((c.folder + "/loose/game").c_str(), true);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (const std::string& name : c.names) {
      CResource resource(name);
      resource.Load();
      sum += Sum(resource.GetData(), resource.GetSize());
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.unpackedBytes));
}

void BM_LoosePlainRead(benchmark::State& state) {
  Corpus& c = *g_corpus;
  const std::string folder = c.folder + "/loose/game/";
  uint64_t sum = 0;
  for (auto _ : state) {
    for (const std::string& name : c.names) {
      int fd = ::open((folder + name).c_str(), O_RDONLY | O_CLOEXEC);
      // Each file gets a single read into the shared buffer. A failed read (got of -1) adds no
      // bytes instead of passing a negative length on.
      ssize_t got = ::read(fd, c.buffer.data(), c.buffer.size());
      ::close(fd);
      sum += Sum(c.buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.unpackedBytes));
}

// Archives of tiny stored entries, made once per size.
std::string LookupArchive(int count) {
  // Keeps the root for each count, so each archive is built and written once even though the case
  // runs in several rounds.
  static std::map<int, std::string> made;
  auto found = made.find(count);
  if (found != made.end()) return found->second;
  vaskpack::ArchiveBuilder builder;
  // Entries are named Entry0.dat, Entry1.dat and so on, each holding a few bytes such as "x0".
  for (int i = 0; i < count; ++i) builder.Add("Entry" + std::to_string(i) + ".dat", "x" + std::to_string(i));
  // The archive is written as root plus ".dat", and the root without the extension is what callers
  // get back.
  const std::string root = g_corpus->folder + "/lookup" + std::to_string(count);
  vaskpack::WriteWholeFile(root + ".dat", builder.Image().Bytes());
  return made[count] = root;
}

void BM_Lookup(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string root = LookupArchive(count);
  CVFS vfs;
  vfs.Open(root, true, true);
  std::vector<std::string> names;
  // The names asked for are entry0.DAT and so on, which differ in case from the stored Entry0.dat
  // and so on.
  for (int i = 0; i < count; ++i) names.push_back("entry" + std::to_string(i) + ".DAT");
  size_t next = 0;
  // Each iteration is one lookup. The loop cycles through all names in order and wraps back to the
  // first, so every entry is asked for equally often.
  for (auto _ : state) {
    CVFSFile file;
    int index = 0;
    benchmark::DoNotOptimize(vfs.GetFile(index, names[next], &file));
    if (++next == names.size()) next = 0;
  }
}

BENCHMARK(BM_ArchiveThroughResource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveZlibInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LooseThroughResource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoosePlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
// Left in the default unit and without bytes processed, so the time reported is the time per
// lookup.
BENCHMARK(BM_Lookup)->Arg(2000)->Arg(20000)->UseRealTime();

void PrintRatios(const bench::MedianReporter& r) {
  // Divides the first case's median time by the second's, and answers 0 when either time is
  // missing or not positive.
  auto ratio = [&](const std::string& numerator, const std::string& denominator) {
    const double n = r.Time(numerator), d = r.Time(denominator);
    return n > 0 && d > 0 ? n / d : 0.0;
  };
  std::printf("\n%zu files, %.1f MB unpacked, archive %.1f MB\n", g_corpus->names.size(),
              static_cast<double>(g_corpus->unpackedBytes) / 1048576.0,
              static_cast<double>(g_corpus->archive.size()) / 1048576.0);
  // The baseline's time is on top, so 1.0 means as fast as the baseline and 0.5 means CResource
  // takes twice as long.
  std::printf("Speed, archive through CResource / zlib in memory: %.3f\n",
              ratio("BM_ArchiveZlibInMemory/", "BM_ArchiveThroughResource/"));
  std::printf("Speed, loose through CResource / plain read():     %.3f\n",
              ratio("BM_LoosePlainRead/", "BM_LooseThroughResource/"));
  // A result of 1.0 means a lookup costs the same with ten times the entries; above 1.0 means
  // lookups slow down as the archive grows.
  std::printf("Time per lookup, 20,000 entries / 2,000 entries:   %.3f\n",
              ratio("BM_Lookup/20000", "BM_Lookup/2000"));
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeRounds(argc, argv, "0.3")) return 1;
  if (!MakeCorpus()) {
    std::fprintf(stderr, "vfs_bench: cannot make the corpus\n");
    return 1;
  }
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  // The temporary folder, holding both copies of the corpus and the lookup archives, is removed
  // only after the ratios are printed.
  std::filesystem::remove_all(g_corpus->folder);
  delete g_corpus;
  benchmark::Shutdown();
  return 0;
}
