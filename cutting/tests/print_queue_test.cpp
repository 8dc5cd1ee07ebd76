// Cut jobs through a print queue of a real print service (a cupsd the test
// starts with its own folders and socket): the queue gets the job byte for
// byte, a stop mid-job ends on whole commands with the tool parked, and a
// service that stops answering fails the job within the device time limit.
#include <signal.h>

#include <chrono>
#include <cstdio>

#include "cutting/tests/private_cupsd.h"
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::print_queue_test {
namespace {

using Clock = std::chrono::steady_clock;
using pavrino::cups_fixture::PrivateCupsd;

constexpr const char* kQueue = "cutter";

// The family's own language: relative moves ("PU;PRx,y;", "PDx,y;"), "PU;"
// at the end.
Record QueueModel() {
  return {{1, "APD Cutter"}, {16, "APD"}, {25, "COM1"}, {65, kQueue}, {40, "PU%x,%y;"},
          {41, "PD%x,%y;"}, {43, "IN;"}};
}

// Where the relative moves of a stream leave the tool.
CPoint RelativeSum(const std::string& stream) {
  CPoint at(0, 0);
  for (size_t i = 0; (i = stream.find('P', i)) != std::string::npos; ++i) {
    int x = 0, y = 0;
    if (std::sscanf(stream.c_str() + i, "P%*1[RD]%d,%d", &x, &y) == 2) {
      at.x += x;
      at.y += y;
    }
  }
  return at;
}

void Squares(NDecoupe& job, int count) {
  for (int k = 0; k < count; ++k) {
    const int x = (k % 8) * 12000, y = (k / 8) * 12000;
    auto p = Polyline({{x, y}, {x + 10000, y}, {x + 10000, y + 10000}, {x, y + 10000}, {x, y}}, true);
    job.CutPath(&p);
  }
}

class PrintQueueJob : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    std::string reason;
    if (!cupsd.Start(&reason) || !cupsd.AddCaptureQueue(kQueue, &reason)) GTEST_SKIP() << reason;
    cupsd.UseFromThisProcess();
  }
  long long MsSince(Clock::time_point start) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  }
  PrivateCupsd cupsd;
};

TEST_F(PrintQueueJob, TheQueueGetsTheSameBytesAsAFileAndTheNextJobToo) {
  CCutInfo s = PlainSettings();
  auto draw = [](NDecoupe& job) { Squares(job, 40); };
  const std::string expected = FileJob(QueueModel(), draw, s);
  ASSERT_GT(expected.size(), 1000u);
  ASSERT_EQ(expected.substr(expected.size() - 3), "PU;");

  for (int run = 1; run <= 2; ++run) {
    NDecoupe job(&s, 10000, 1, 1, 0, 0);
    ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;
    EXPECT_EQ(job.m_useSpooler, 1);
    draw(job);
    EXPECT_TRUE(job.EndJob(&s, true)) << job.m_lastError;
    EXPECT_EQ(job.m_abort, 0) << job.m_lastError;
    std::vector<std::string> jobs;
    ASSERT_TRUE(cupsd.WaitForCaptures(run, 10000, &jobs)) << "the queue printed nothing";
    EXPECT_EQ(Visible(jobs.back()), Visible(expected)) << "run " << run;
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(PrintQueueJob, AStopMidJobSendsWholeCommandsThenParksTheToolAndEnds) {
  CCutInfo s = PlainSettings();
  const std::string whole = FileJob(QueueModel(), [](NDecoupe& job) { Squares(job, 40); }, s);
  {
    NDecoupe job(&s, 10000, 1, 1, 0, 0);
    int pumps = 0;
    job.m_pumpMessages = [&] { return ++pumps == 30; };  // "Annuler" while the job goes out
    ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;
    Squares(job, 40);
    job.EndJob(&s, true);
    EXPECT_EQ(job.m_abort, 1);
  }
  std::vector<std::string> jobs;
  ASSERT_TRUE(cupsd.WaitForCaptures(1, 10000, &jobs)) << "the stopped job never reached the queue";
  const std::string& got = jobs.front();
  ASSERT_LT(got.size(), whole.size()) << "the stop sent the whole job";
  ASSERT_GT(got.size(), 20u);
  ASSERT_EQ(got.substr(got.size() - 3), "PU;") << got;
  // What went out before the parking move is the start of the whole job,
  // cut after a command; then the tool goes up and home.
  const auto park = got.rfind("PU;PR");
  ASSERT_NE(park, std::string::npos) << got;
  const std::string sent = got.substr(0, park);
  EXPECT_EQ(whole.compare(0, sent.size(), sent), 0) << got;
  EXPECT_EQ(sent.back(), ';');
  EXPECT_EQ(RelativeSum(got), CPoint(0, 0)) << "the tool is not home: " << got;
  EXPECT_EQ(RelativeSum(whole), CPoint(0, 0));

  // The next job goes out whole.
  NDecoupe next(&s, 10000, 1, 1, 0, 0);
  ASSERT_EQ(next.BeginJob(&s, 10000, 0), 1) << next.m_lastError;
  Squares(next, 40);
  EXPECT_TRUE(next.EndJob(&s, true));
  ASSERT_TRUE(cupsd.WaitForCaptures(2, 10000, &jobs));
  EXPECT_EQ(jobs.back(), whole);
}

// A print service that stops answering: at the start of the job, in the
// middle of it, or at its submission. Each fails within the device time limit
// with a message, and the job stops. The paused service stays paused whatever
// the test program's process group is sent: the kernel sends a continue
// signal to every member of a group that loses its last link to the session
// (the job or shell that started the run ends) while one of them is stopped.
TEST_F(PrintQueueJob, AServiceThatStopsAnsweringFailsTheJobWithinTheTimeLimit) {
  CutEnv().deviceTimeoutMs = 700;
  WriteModels({QueueModel()});
  CCutInfo s = PlainSettings();
  struct Case {
    const char* when;
    int pauseBefore;  // 0: the job's start, 1: while it goes out, 2: its submission
    bool groupContinued;  // the test program's process group continued once the service is paused
  };
  for (const Case c : {Case{"start", 0, false}, Case{"middle", 1, false}, Case{"submission", 2, false},
                       Case{"submission, group continued", 2, true}}) {
    SCOPED_TRACE(c.when);
    messages.Clear();
    auto pause = [&] {
      const bool stopped = cupsd.Pause();
      if (c.groupContinued) ::kill(0, SIGCONT);
      return stopped;
    };
    if (c.pauseBefore == 0) {
      ASSERT_TRUE(pause());
    }
    const auto start = Clock::now();
    {
      NDecoupe job(&s, 10000, 1, 1, 0, 0);
      job.BeginJob(&s, 10000, 0);
      if (c.pauseBefore == 1) {
        ASSERT_TRUE(pause());
      }
      // Enough to fill the socket's buffers of a service that reads nothing.
      for (int i = 0; i < 40000 && !job.m_abort; ++i) {
        job.MoveTo(i % 1000, 0);
        job.LineTo(i % 1000 + 5000, 5000);
      }
      if (c.pauseBefore == 2) {
        ASSERT_TRUE(pause());
      }
      EXPECT_FALSE(job.EndJob(&s, true));
      EXPECT_EQ(job.m_abort, 1);
      EXPECT_NE(job.m_lastError.find("did not answer within 700 ms"), std::string::npos) << job.m_lastError;
    }
    EXPECT_TRUE(cupsd.Paused()) << "the print service woke up during the job";
    // One wait at most per exchange: well under the time the socket would hang.
    EXPECT_LT(MsSince(start), 5000);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().front(), "USB Error");
    ASSERT_TRUE(cupsd.Resume());
  }
  // Back to work once the service answers again.
  CutEnv().deviceTimeoutMs = 10000;
  const std::string expected = FileJob(QueueModel(), [](NDecoupe& job) { Squares(job, 2); }, s);
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  ASSERT_EQ(job.BeginJob(&s, 10000, 0), 1) << job.m_lastError;
  Squares(job, 2);
  EXPECT_TRUE(job.EndJob(&s, true)) << job.m_lastError;
  EXPECT_TRUE(cupsd.WaitForCapture(expected, 10000));
}

TEST_F(PrintQueueJob, AServiceThatIsGoneFailsAtOnceWithTheReason) {
  cupsd.Stop();
  std::string error;
  const auto start = Clock::now();
  EXPECT_FALSE(OpenRawPrintJob(kQueue, "My Document", 5000, &error));
  EXPECT_LT(MsSince(start), 2000);
  EXPECT_NE(error.find("cannot be reached"), std::string::npos) << error;
}

}  // namespace
}  // namespace cutting::test::print_queue_test
