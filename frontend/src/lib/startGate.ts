// Orders a scan's end events after its start call's answer. While a start call is outstanding the
// page does not know the new scan's identifier yet, so an end event that arrives then is held and
// replayed, in arrival order, once the identifier has been adopted.

export type Handler = () => void;

export class StartGate {
  /** A start call is outstanding. */
  starting = false;
  /** End-event handlers held back while starting, in arrival order. */
  heldEvents: Handler[] = [];

  /** A start call goes out. */
  begin(): void {
    this.starting = true;
  }

  /** Runs the handler of an end event for scan id now, or holds it while a start is outstanding. */
  admit(id: string, runningId: string | null, handler: Handler): void {
    if (this.starting && id !== runningId) this.heldEvents.push(handler);
    else handler();
  }

  /** The start call returned its identifier (already adopted): replay what was held. */
  release(): void {
    this.starting = false;
    for (const handler of this.heldEvents.splice(0)) handler();
  }

  /** The start call failed: drop what was held without running it. */
  abandon(): void {
    this.starting = false;
    this.heldEvents = [];
  }
}
