
  // dpi: sizes and positions in logical pixels (what the page's CSS pixels and GTK's window sizes
  // count) and physical pixels (device pixels). physical = logical × scale factor; conversions to
  // physical round to whole pixels, conversions to logical keep fractions.
  //   new LogicalSize(width, height), new PhysicalSize(width, height): toLogical(scaleFactor),
  //   toPhysical(scaleFactor); new LogicalPosition(x, y), new PhysicalPosition(x, y): the same.
  //   Each has `type`: "Logical" or "Physical". A scale factor must be a finite number above 0.
  const checkedScale = (scaleFactor) => {
    if (typeof scaleFactor !== 'number' || !Number.isFinite(scaleFactor) || scaleFactor <= 0) {
      throw new RangeError('the scale factor must be a finite number above 0, not ' + String(scaleFactor));
    }
    return scaleFactor;
  };

  class LogicalSize {
    constructor(width, height) {
      this.type = 'Logical';
      this.width = width;
      this.height = height;
    }
    toLogical() {
      return new LogicalSize(this.width, this.height);
    }
    toPhysical(scaleFactor) {
      const s = checkedScale(scaleFactor);
      return new PhysicalSize(Math.round(this.width * s), Math.round(this.height * s));
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = 'Physical';
      this.width = width;
      this.height = height;
    }
    toLogical(scaleFactor) {
      const s = checkedScale(scaleFactor);
      return new LogicalSize(this.width / s, this.height / s);
    }
    toPhysical() {
      return new PhysicalSize(this.width, this.height);
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical';
      this.x = x;
      this.y = y;
    }
    toLogical() {
      return new LogicalPosition(this.x, this.y);
    }
    toPhysical(scaleFactor) {
      const s = checkedScale(scaleFactor);
      return new PhysicalPosition(Math.round(this.x * s), Math.round(this.y * s));
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = 'Physical';
      this.x = x;
      this.y = y;
    }
    toLogical(scaleFactor) {
      const s = checkedScale(scaleFactor);
      return new LogicalPosition(this.x / s, this.y / s);
    }
    toPhysical() {
      return new PhysicalPosition(this.x, this.y);
    }
  }

  api.dpi = Object.freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition });
