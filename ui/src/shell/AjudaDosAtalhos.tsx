import { Fragment, useLayoutEffect, useRef } from "react";

import { useTecladoDoDialogo } from "../widgets/dialog_keys";
import { ATALHOS, ehMac } from "./shortcuts";

// The keys that open the help close it too: "?" and the modifier with "/".
const fechaAAjuda = (e: KeyboardEvent) => e.key === "?" || (e.key === "/" && (ehMac() ? e.metaKey : e.ctrlKey));

// The list of shortcuts over everything; a click outside the box closes it.
// While it shows it holds the keyboard, as a question does (Tab goes round
// its own button, Enter presses it, Esc closes it), and the focus goes back
// where it was once it closes.
export function AjudaDosAtalhos({ aoFechar }: { aoFechar: () => void }) {
  const caixa = useRef<HTMLDivElement>(null);
  const fechar = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    const antes = document.activeElement;
    const caixaAgora = caixa.current;
    fechar.current?.focus();
    // Unless something opened over it took the focus meanwhile.
    return () => {
      const agora = document.activeElement;
      const aindaAqui = agora === null || agora === document.body || caixaAgora?.contains(agora) === true;
      if (aindaAqui && antes instanceof HTMLElement && antes.isConnected) antes.focus();
    };
  }, []);
  const lugar = useTecladoDoDialogo(caixa, aoFechar, {
    titulo: "Atalhos de teclado",
    ajuda: true,
    // Opened by the clinician's own key: an Enter at once closes it.
    ignorarAoAbrir: false,
    aoTeclar: (e) => {
      if (!fechaAAjuda(e)) return false;
      aoFechar();
      return true;
    },
  });
  return (
    <div className="cortina" style={{ zIndex: lugar.z }} onClick={aoFechar}>
      <div
        ref={caixa}
        className="ajuda-atalhos"
        role="dialog"
        aria-label="Atalhos de teclado"
        onClick={(e) => e.stopPropagation()}
      >
        <h2>Atalhos</h2>
        <dl>
          {ATALHOS.map((a) => (
            <Fragment key={a.descricao}>
              <dt>
                <kbd>{a.teclas}</kbd>
              </dt>
              <dd>{a.descricao}</dd>
            </Fragment>
          ))}
        </dl>
        <button type="button" className="secundario" ref={fechar} onClick={aoFechar}>
          Fechar
        </button>
      </div>
    </div>
  );
}
