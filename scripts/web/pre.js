// Runs before the game's main(): where the game finds its content and keeps its store, and the
// browser's persistent storage (IndexedDB) mounted under the store's folder and read back in
// before the game opens it. The game writes it back after every save (engine/persistence).
Module['arguments'] = Module['arguments'] || ['play'];
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['DRIFTHOLM_CONTENT'] = '/content';
  ENV['XDG_DATA_HOME'] = '/persist';
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('driftholm-store');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('driftholm: the saved progress could not be read', error);
    }
    removeRunDependency('driftholm-store');
  });
});
