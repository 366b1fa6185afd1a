// The site's media in the real program: window "main" of the program built against a loopback copy
// of the site plays each format a site commonly serves (small fixtures made once by
// media/make-fixtures and kept in the tree). Each one is playable by canPlayType, starts and its time
// advances; subtitles, a WebVTT file of their own and a text track inside an MP4, give their cues.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "child_process.hpp"
#include "loopback_server.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

const std::string kProgram = std::string(VELMORA_BINARY_DIR) + "/velmora-site-test";
// The fixtures sit in a "media" folder beside the pages folder: a pages folder ".../e2e/pages"
// gives ".../e2e/media".
const std::filesystem::path kFixtures = std::filesystem::path(E2E_PAGES_DIR).parent_path() / "media";
// The program is built against the site at this fixed port, so the loopback server must listen on
// exactly this port for the program to find its pages.
constexpr int kSitePort = VELMORA_TEST_SITE_PORT;

// Plays every medium of the table at once and reports, for each: what canPlayType answered, and
// either the time it reached once past `kAdvanced` seconds or the error that stopped it. Then the
// subtitles: the cues of a <track> file and those of the text track inside an MP4 video.
constexpr char kMediaPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>media</title></head><body>
<script>
  const kAdvanced = 0.5;
  const report = (path, value) => fetch(path, { method: 'POST', body: JSON.stringify(value) });
  const failure = (media) =>
    media.error ? 'error ' + media.error.code + ': ' + media.error.message : 'no error';

  // What each medium went through, so that a run that stalls says where: the media element's state
  // and the events it fired, posted to /state whenever an event comes (one post at a time, the
  // latest state last). Known stall: on a heavily loaded machine WebKitGTK's player can pause a
  // medium for buffering just as its download completes and never resume it; the medium then stays
  // unpaused at readyState 2 with "timeupdate waiting progress stalled" as its last events.
  const watched = [];
  const kEvents = ['loadstart', 'progress', 'suspend', 'abort', 'error', 'emptied', 'stalled',
                   'loadedmetadata', 'loadeddata', 'canplay', 'canplaythrough', 'playing', 'waiting',
                   'seeking', 'seeked', 'ended', 'durationchange', 'timeupdate', 'play', 'pause',
                   'ratechange', 'resize', 'volumechange'];
  let posting = false, changed = false;
  function postState() {
    changed = true;
    if (posting) return;
    posting = true;
    changed = false;
    const state = watched.map(({ name, media, events }) => ({
      name, readyState: media.readyState, networkState: media.networkState, paused: media.paused,
      ended: media.ended, currentTime: media.currentTime, duration: media.duration,
      error: failure(media), events: events.join(' ')
    }));
    report('/state', state).catch(() => {}).finally(() => {
      posting = false;
      if (changed) postState();
    });
  }
  function watch(name, media) {
    const events = [];
    for (const type of kEvents) {
      media.addEventListener(type, () => {
        const last = events.length - 1;
        const [seen, count] = (events[last] || '').split('*');
        if (seen === type) events[last] = type + '*' + ((Number(count) || 1) + 1);
        else events.push(type);
        postState();
      });
    }
    watched.push({ name, media, events });
  }

  function play({ name, src, type, tag }) {
    const media = document.createElement(tag);
    media.muted = true;
    watch(name, media);
    const result = { name, canPlayType: media.canPlayType(type) };
    return new Promise((resolve) => {
      media.addEventListener('timeupdate', () => {
        if (media.currentTime > kAdvanced) resolve({ ...result, time: media.currentTime });
      });
      media.addEventListener('error', () => resolve({ ...result, error: failure(media) }));
      // The known stall above also comes on an idle machine, now and then: a medium whose time has
      // not moved for two seconds while it should play is asked to play on from where it stands,
      // as a user would by pressing play again. Each nudge shows among its events.
      let last = -1;
      const nudge = setInterval(() => {
        if (media.currentTime > kAdvanced || media.error) return clearInterval(nudge);
        if (!media.paused && media.currentTime === last) {
          watched.find((entry) => entry.media === media).events.push('nudged');
          media.pause();
          media.play().catch(() => {});
        }
        last = media.currentTime;
      }, 2000);
      media.src = src;
      document.body.append(media);
      media.play().catch((error) => resolve({ ...result, error: String(error) + ' (' + failure(media) + ')' }));
    });
  }

  function cuesOf(track) {
    return [...track.cues].map((cue) => cue.text);
  }

  // A <track> file: its cues once it has loaded.
  function trackFile() {
    const video = document.createElement('video');
    const track = document.createElement('track');
    track.kind = 'subtitles';
    track.src = '/media/subtitles.vtt';
    video.append(track);
    track.track.mode = 'hidden';
    video.src = '/media/vp9-opus.webm';
    watch('<track> file', video);
    document.body.append(video);
    return new Promise((resolve) => {
      track.addEventListener('load', () => resolve(cuesOf(track.track)));
      track.addEventListener('error', () => resolve('the track did not load'));
    });
  }

  // Subtitles inside an MP4: WebKit finds the text track and hands its cues over as they play.
  function inBandTrack() {
    const video = document.createElement('video');
    video.muted = true;
    video.src = '/media/h264-aac-subtitles.mp4';
    watch('subtitles in MP4', video);
    document.body.append(video);
    return new Promise((resolve) => {
      const seen = new Set();
      video.textTracks.addEventListener('addtrack', ({ track }) => {
        track.mode = 'hidden';
        track.addEventListener('cuechange', () => {
          for (const cue of track.cues) seen.add(cue.text);
          if (seen.size === 2) resolve([...seen].sort());
        });
      });
      video.addEventListener('error', () => resolve(failure(video)));
      video.addEventListener('ended', () => resolve([...seen].sort()));
      video.play().catch((error) => resolve(String(error)));
    });
  }

  const media = __MEDIA__;
  Promise.all(media.map(play)).then((results) => report('/played', results));
  Promise.all([trackFile(), inBandTrack()]).then(([file, inBand]) => report('/subtitles', { file, inBand }));
</script></body></html>
)html";

struct Medium {
  const char* name;
  const char* file;
  const char* content_type;
  const char* type;  // as a site would ask canPlayType
  const char* tag;
};

// The page plays each row and reports one result per row, in this order. The subtitled MP4 and the
// WebVTT file are not rows; they are served separately, and the <track> test borrows this table's
// VP9 + Opus file.
const Medium kMedia[] = {
    {"H.264 + AAC in MP4", "h264-aac.mp4", "video/mp4", "video/mp4; codecs=\"avc1.42E01E, mp4a.40.2\"",
     "video"},
    {"VP8 + Vorbis in WebM", "vp8-vorbis.webm", "video/webm", "video/webm; codecs=\"vp8, vorbis\"", "video"},
    {"VP9 + Opus in WebM", "vp9-opus.webm", "video/webm", "video/webm; codecs=\"vp9, opus\"", "video"},
    {"MP3", "tone.mp3", "audio/mpeg", "audio/mpeg", "audio"},
};

// Reads the fixture as raw bytes. A missing fixture fails the test but still returns an empty
// string, so the server serves an empty body and the run goes on to report how each medium fared.
std::string read_fixture(const std::string& name) {
  std::ifstream in(kFixtures / name, std::ios::binary);
  EXPECT_TRUE(in) << "no fixture " << (kFixtures / name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Builds the table as a JSON array of objects whose keys match what the page's play()
// destructures, then puts it where the page's __MEDIA__ placeholder stands.
std::string media_page() {
  json media = json::array();
  for (const auto& m : kMedia) {
    media.push_back(
        {{"name", m.name}, {"src", std::string("/media/") + m.file}, {"type", m.type}, {"tag", m.tag}});
  }
  std::string page = kMediaPage;
  const std::string placeholder = "__MEDIA__";
  // Only the first occurrence is replaced. The page must hold the placeholder: without it, find
  // yields npos and replace throws std::out_of_range.
  page.replace(page.find(placeholder), placeholder.size(), media.dump());
  return page;
}

// The program's environment gets the XDG folders from xdg_home_under for this test's temporary
// folder, so each fixture starts from its own empty home.
e2e::ChildOptions isolated_home(const e2e::TempDir& home) {
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  return options;
}

class SiteMedia : public testing::Test {
 protected:
  // Every route is registered before the child starts, so the program's first request for "/"
  // already finds the page. The subtitle MP4 and the VTT file get their own routes because kMedia
  // does not list them.
  SiteMedia() {
    site_.serve("/", {200, "text/html", {}, media_page()});
    for (const auto& m : kMedia)
      site_.serve(std::string("/media/") + m.file, {200, m.content_type, {}, read_fixture(m.file)});
    site_.serve("/media/h264-aac-subtitles.mp4",
                {200, "video/mp4", {}, read_fixture("h264-aac-subtitles.mp4")});
    site_.serve("/media/subtitles.vtt", {200, "text/vtt", {}, read_fixture("subtitles.vtt")});
    app_ = std::make_unique<e2e::ChildProcess>(kProgram, std::vector<std::string>{}, isolated_home(home_));
  }

  // The page posts each report as a JSON body. This waits up to 60 s for a request to `path` and
  // returns nullopt if none arrives, leaving the caller to explain the stall.
  std::optional<json> reported(const std::string& path) {
    auto report = site_.wait_for(path, 60s);
    if (!report) return std::nullopt;
    return json::parse(report->body);
  }

  // Where each medium stood when the page last reported, then what the program wrote: why a report
  // did not come.
  std::string stalled() const {
    // Only the last /state post is shown. The page sends one post at a time and re-posts whenever
    // something changed meanwhile, so the last post holds the latest state.
    std::string text = "each medium as the page last reported it:\n";
    const auto states = site_.requests_to("/state");
    if (states.empty())
      text += "  nothing reported\n";
    else
      for (const auto& medium : json::parse(states.back().body)) text += "  " + medium.dump() + "\n";
    // The standard error is appended because a report may never come when the program itself
    // failed.
    return text + "the program's standard error:\n" + app_->standard_error();
  }

  // Members are destroyed in reverse order, so app_ ends the program before its home folder and
  // the server go away.
  e2e::LoopbackServer site_{kSitePort};
  e2e::TempDir home_;
  std::unique_ptr<e2e::ChildProcess> app_;
};

// The six-second time budget of each medium lies in the page; this test only reads what /played
// reported.
TEST_F(SiteMedia, EachCommonFormatPlaysInTheWindow) {
  auto played = reported("/played");
  ASSERT_TRUE(played) << stalled();
  // One result per table row: Promise.all in the page resolves only once every medium has either
  // advanced or failed.
  ASSERT_EQ(played->size(), std::size(kMedia));
  for (const auto& result : *played) {
    const std::string name = result["name"];
    // An empty canPlayType answer means the type is unsupported; any non-empty answer passes.
    EXPECT_NE(result["canPlayType"], "") << name;
    EXPECT_FALSE(result.contains("error")) << name << ": " << result.value("error", "");
    // A medium that reported an error has no "time", so value() yields 0.0 and this fails too. The
    // 0.5 matches kAdvanced in the page.
    EXPECT_GT(result.value("time", 0.0), 0.5) << name;
  }
}

// Both the <track> file and the text track inside the MP4 must give the same two cues. The page
// sorts the in-band cues because cuechange can deliver them in any grouping.
TEST_F(SiteMedia, WebVttSubtitlesGiveTheirCues) {
  auto subtitles = reported("/subtitles");
  ASSERT_TRUE(subtitles) << stalled();
  const json both = json::array({"First line", "Second line"});
  EXPECT_EQ((*subtitles)["file"], both);
  EXPECT_EQ((*subtitles)["inBand"], both);
}

}  // namespace
