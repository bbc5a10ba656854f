// Runs inside the module before main: the data folder lives in IndexedDB and is written back
// after every change, so a tab closed right after a save loses nothing.
(function () {
  var DATA = '/zelvar';
  var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var args = ['--data-dir', DATA];
  if (params.get('scene')) args.push('--scene', params.get('scene'));
  if (params.get('log')) args.push('--log-level', params.get('log'));
  Module['arguments'] = (Module['arguments'] || []).concat(args);

  // requested: changes seen; done: syncs finished; the test waits for done to catch up.
  var sync = { requested: 0, started: 0, done: 0, failed: 0, lastError: '', running: false,
               again: false, queued: false, loaded: false };
  Module['zelvarSync'] = sync;

  function syncNow() {
    if (sync.running) { sync.again = true; return; }
    sync.running = true;
    sync.again = false;
    var upTo = sync.requested;
    sync.started = upTo;
    FS.syncfs(false, function (err) {
      sync.running = false;
      if (err) {
        sync.failed++;
        sync.lastError = String(err);
        console.error('zelvar: writing the data folder to browser storage failed:', err);
      } else {
        sync.done = upTo;
      }
      if (sync.again) syncNow();
    });
  }
  // One sync for all the changes of a frame: it starts once the frame's code has returned.
  function changed(path) {
    if (!sync.loaded || String(path).indexOf(DATA + '/') !== 0) return;
    sync.requested++;
    if (sync.queued) return;
    sync.queued = true;
    Promise.resolve().then(function () { sync.queued = false; syncNow(); });
  }
  Module['zelvarSyncNow'] = syncNow;

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    // Atomic writes end in a rename; removals and folders count too, and so does any file
    // closed after writing, for writes that are not atomic.
    ['rename', 'unlink', 'rmdir', 'mkdir'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function (path) {
        var result = original.apply(this, arguments);
        changed(path);
        return result;
      };
    });
    var close = FS.close;
    FS.close = function (stream) {
      var wrote = stream && (stream.flags & 3) !== 0;
      var path = stream && stream.path;
      var result = close.apply(this, arguments);
      if (wrote) changed(path);
      return result;
    };
    addRunDependency('zelvar-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('zelvar: the saved data could not be read from browser storage:', err);
      sync.loaded = true;
      removeRunDependency('zelvar-data');
    });
  });
})();
