// Runs before the game's main(): how the page starts the game (the device's language and
// connection from the browser), where the game finds its content, fonts and store, and the hooks
// the page and its tests use (window.driftholm).
(function () {
  // The browser's language ("pt-BR", "zh-Hant-TW", "ja") is a locale the game maps to its
  // localization tables' names itself (--lang takes a locale).
  var language = (typeof navigator !== 'undefined' && navigator.language) || 'en';
  var args = ['play', '--lang', language];
  // With no network the game starts offline (adverts and analytics behave as on a phone with no
  // connection) and hears of the connection coming and going.
  var offline = typeof navigator !== 'undefined' && navigator.onLine === false;
  if (offline) {
    args.push('--offline');
  }
  Module['arguments'] = Module['arguments'] || args;

  // Chinese and Japanese need Droid Sans Fallback, Korean WenQuanYi Micro Hei (Droid Sans
  // Fallback lacks Hangul); everything else draws in DejaVu Sans, which comes in the bundle. The
  // large CJK faces are fetched only for a player whose language needs them.
  var code = language.toLowerCase().split(/[-_]/)[0];
  var extraFonts = { zh: ['DroidSansFallbackFull.ttf'], ja: ['DroidSansFallbackFull.ttf'],
                     ko: ['wqy-microhei.ttc'] }[code] || [];
  Module['driftholmFonts'] = extraFonts;

  // How long the game waits for the saved progress before it starts without it. Reading
  // IndexedDB takes milliseconds; a browser that never answers must not keep the page blank.
  var storeWaitMs = 5000;

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    // A browser may say it is online while nothing answers (the page itself then came from the
    // service worker's cache): the game's own server is asked once, past any cache, before
    // the game starts.
    if (!offline && typeof fetch === 'function') {
      addRunDependency('driftholm-reachable');
      var answered = false;
      var decide = function (reachable) {
        if (answered) return;
        answered = true;
        if (!reachable) {
          offline = true;
          Module['arguments'].push('--offline');
        }
        removeRunDependency('driftholm-reachable');
      };
      setTimeout(function () { decide(false); }, 3000);
      fetch('manifest.webmanifest?reachable=' + Date.now(), { cache: 'no-store' })
        .then(function (response) { decide(response.ok); }, function () { decide(false); });
    }
    ENV['DRIFTHOLM_CONTENT'] = '/content';
    ENV['DRIFTHOLM_FONT_DIR'] = '/fonts';
    ENV['XDG_DATA_HOME'] = '/persist';

    extraFonts.forEach(function (file) {
      var dependency = 'driftholm-font-' + file;
      addRunDependency(dependency);
      fetch('fonts/' + file).then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function (bytes) {
        FS.writeFile('/fonts/' + file, new Uint8Array(bytes));
      }).catch(function (error) {
        console.warn('driftholm: the font ' + file + ' could not be loaded; its texts show as boxes', error);
      }).then(function () { removeRunDependency(dependency); });
    });

    // The store's folder is the browser's persistent storage (IndexedDB), read back in before
    // the game opens it; the game writes it back after every save (engine/persistence).
    FS.mkdir('/persist');
    FS.mount(IDBFS, {}, '/persist');
    var sync = Module['driftholmStoreSync'] = { busy: true, again: false, loaded: false, failed: false };
    var started = false;
    function start() {
      if (!started) {
        started = true;
        removeRunDependency('driftholm-store');
      }
    }
    addRunDependency('driftholm-store');
    var timer = setTimeout(function () {
      // The game starts with a fresh store in memory. Writing it back could replace progress
      // the browser still has, so this session's saves stay in memory (engine/persistence
      // asks sync.loaded before each write).
      console.warn('driftholm: the saved progress did not arrive in ' + storeWaitMs + ' ms; playing without saving');
      sync.failed = true;
      start();
    }, storeWaitMs);
    FS.syncfs(true, function (error) {
      clearTimeout(timer);
      sync.busy = false;
      if (started) return;  // too late: the game already runs without it
      if (error) {
        console.warn('driftholm: the saved progress could not be read', error);
      }
      sync.loaded = true;
      start();
    });
  });

  Module['onRuntimeInitialized'] = function () {
    window.addEventListener('online', function () { offline = false; Module['_driftholm_set_offline'](0); });
    window.addEventListener('offline', function () { offline = true; Module['_driftholm_set_offline'](1); });
  };

  // Progress taken to another device (the settings panel's export and import). An export is
  // offered as a download of the file the game wrote; it needs no touch of its own.
  Module['driftholmOfferFile'] = function (path) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (error) {
      console.warn('driftholm: the exported file ' + path + ' cannot be read', error);
      return false;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/json' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = path.split('/').pop();
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    return true;
  };
  // An import asks the player for a file with the browser's chooser, which browsers open only in
  // answer to a touch, click or key. The game reads the Import button's press in the frame after
  // the touch: a browser that still counts that touch opens the chooser at once; one that does not
  // opens it when the finger next lifts. The picked file is written to `path` (the fixed place the
  // game imports from) and the game imports it.
  var picker = null;
  var pickPath = null;
  function openPicker() {
    if (pickPath === null) return;
    if (!picker) {
      picker = document.createElement('input');
      picker.type = 'file';
      picker.accept = '.json,application/json';
      picker.style.display = 'none';
      document.body.appendChild(picker);
      picker.addEventListener('change', function () {
        var file = picker.files && picker.files[0];
        var path = pickPath;
        picker.value = '';  // the same file can be picked again
        pickPath = null;
        if (!file || path === null) return;
        file.arrayBuffer().then(function (bytes) {
          FS.writeFile(path, new Uint8Array(bytes));
          ccall('driftholm_progress_picked', null, ['string'], [file.name]);
        }, function (error) {
          console.warn('driftholm: the picked file could not be read', error);
        });
      });
    }
    picker.click();
  }
  var gestures = ['pointerup', 'touchend', 'click', 'keyup'];
  function onGesture() {
    gestures.forEach(function (type) { window.removeEventListener(type, onGesture, true); });
    openPicker();
  }
  Module['driftholmPickFile'] = function (path) {
    pickPath = path;
    var activation = navigator.userActivation;
    if (!activation || activation.isActive) {
      console.info('driftholm: the file chooser opens');
      openPicker();
    } else {
      console.info('driftholm: the file chooser opens at the next touch');
      gestures.forEach(function (type) { window.addEventListener(type, onGesture, true); });
    }
  };

  // The page's view of the running game, for the shell and for tests from outside: the same
  // JSON as the harness's `dump`, and the frame times (milliseconds) of the last frames.
  window.driftholm = {
    dump: function () {
      var text = UTF8ToString(Module['_driftholm_dump']());
      return JSON.parse(text);
    },
    frameTimes: function (frames) {
      return JSON.parse(UTF8ToString(Module['_driftholm_frame_times'](frames || 600)));
    },
    // A widget's place on the page in CSS pixels ({left, top, width, height, active}), by its
    // scene path ("Canvas/StartScreen/Start"); null when there is none.
    widgetRect: function (path) {
      var r = JSON.parse(ccall('driftholm_widget_rect', 'string', ['string'], [path]));
      if (!r) return null;
      var canvas = Module['canvas'];
      var k = canvas.clientWidth / canvas.width;
      return { left: r.x * k, top: r.y * k, width: r.width * k, height: r.height * k, active: r.active };
    },
    store: function () {
      var s = Module['driftholmStoreSync'];
      return s ? { loaded: s.loaded, failed: s.failed, busy: s.busy, written: s.written || 0 } : null;
    },
    fonts: function () { return Module['driftholmFonts'].slice(); },
    language: language,
    get offline() { return offline; }
  };
})();
