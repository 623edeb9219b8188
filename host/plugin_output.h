// Keeps mds_host's JSON lines apart from what the plug-in prints: the
// program writes to a private copy of standard output, and descriptor 1,
// which the plug-in's printf uses, becomes a pipe. Its lines are handed on
// by a thread of this class as they come, and by Drain, which the program
// calls before each line of its own, so a plug-in line printed before that
// line comes before it. Made in main before the library is loaded; Stop
// before whatever the lines go to is destroyed. Any thread.
#ifndef HOST_PLUGIN_OUTPUT_H_
#define HOST_PLUGIN_OUTPUT_H_

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PluginOutput {
 public:
  PluginOutput();
  ~PluginOutput();

  PluginOutput(const PluginOutput&) = delete;
  PluginOutput& operator=(const PluginOutput&) = delete;

  // The program's output; standard output itself if the split failed.
  FILE* out() const { return out_ != nullptr ? out_ : stdout; }

  // Starts handing each line the plug-in prints to on_line, on a thread of
  // its own; without a split, the lines stay on standard error.
  void Start(std::function<void(const std::string&)> on_line);
  // Hands on the whole lines printed so far.
  void Drain();
  // Hands on what is left and ends the thread; later plug-in lines go to
  // standard error. Idempotent.
  void Stop();

 private:
  void ReadLines();
  // REQUIRES: mutex_ held. False at the pipe's end.
  bool ReadAvailable();
  // What the pipe holds now, without waiting: the bytes read, 0 for none
  // yet, -1 at its end.
  int ReadSome(char* buffer, int size);
  // REQUIRES: mutex_ held. Hands on every whole line read, and at the end
  // what is left of the last one.
  void HandOnLines(bool at_end);

  int saved_fd_ = -1;  // the real standard output
  int read_fd_ = -1;   // the pipe's end the thread reads
  FILE* out_ = nullptr;
  std::function<void(const std::string&)> on_line_;
  std::mutex mutex_;     // one reader of the pipe at a time
  std::string pending_;  // by mutex_: the start of a line not yet ended
  std::thread reader_;
};

// Plug-in lines reach standard output one by one, never held in a block.
void LineBufferStandardOutput();

#endif  // HOST_PLUGIN_OUTPUT_H_
