#pragma once
// How the window's pixels reach an X server.
//
// With shared memory, Qt waits for the server to have read the last picture
// before it paints over the same place again. A recording repaints the same
// few places on every reading (the list's newest rows, the needle, the
// readout), so that wait was a round trip to the server on nearly every
// reading. Those repaints are small, and copying them over the connection
// costs the program and the server less than the wait. A remote display
// never had shared memory, and Wayland is not touched.
//
// Made before the application object and dropped once it exists: the choice
// lasts for this process's own connection only, and programs started from
// here (the document viewer, the browser) inherit the user's environment as
// it was. A user who set the variable keeps their own setting.
class PixelsOverSocket {
 public:
  PixelsOverSocket();
  ~PixelsOverSocket();
  PixelsOverSocket(const PixelsOverSocket&) = delete;
  PixelsOverSocket& operator=(const PixelsOverSocket&) = delete;

  // True when this object set the variable (the user had not).
  bool Chosen() const { return chosen_; }

 private:
  bool chosen_ = false;
};
