// The page's music player, on the audio thread: plays the chunks of
// rendered song the page posts, in order, from the context frame the page
// names. It reports how far it has played (so the page renders more), and
// every block it found nothing to play in (a dropout: the page then knows
// the song is heard that much later). On request it keeps a copy of the
// first frames it played, for the sound test.
class GlyphwerkMusic extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.start = Infinity;
    this.ended = false;
    this.played = 0;
    this.dropouts = 0;
    this.lastReport = 0;
    this.record = null;
    this.recorded = 0;
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.chunk) this.chunks.push(m.chunk);
      if (m.start !== undefined) this.start = m.start;
      if (m.end) this.ended = true;
      if (m.record) this.record = [new Float32Array(m.record), new Float32Array(m.record)];
    };
  }

  keep(left, right, from, count) {
    const room = Math.min(count, this.record[0].length - this.recorded);
    this.record[0].set(left.subarray(from, from + room), this.recorded);
    this.record[1].set(right.subarray(from, from + room), this.recorded);
    this.recorded += room;
    if (this.recorded === this.record[0].length) {
      this.port.postMessage({ recording: this.record }, [this.record[0].buffer, this.record[1].buffer]);
      this.record = null;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    let i = Math.max(0, Math.min(frames, this.start - currentFrame));
    left.fill(0, 0, i);
    right.fill(0, 0, i);
    let missing = 0;
    while (i < frames) {
      if (this.chunks.length === 0) {
        left.fill(0, i);
        right.fill(0, i);
        if (!this.ended) missing = frames - i;
        break;
      }
      const chunk = this.chunks[0];
      const take = Math.min(frames - i, chunk[0].length - this.offset);
      left.set(chunk[0].subarray(this.offset, this.offset + take), i);
      right.set(chunk[1].subarray(this.offset, this.offset + take), i);
      if (this.record) this.keep(left, right, i, take);
      i += take;
      this.offset += take;
      this.played += take;
      if (this.offset === chunk[0].length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (missing > 0) this.dropouts += 1;
    if (missing > 0 || currentFrame - this.lastReport >= 1024) {
      this.port.postMessage({ played: this.played, gap: missing, dropouts: this.dropouts });
      this.lastReport = currentFrame;
    }
    return true;
  }
}

registerProcessor('glyphwerk-music', GlyphwerkMusic);
