import { useId, useRef, useState, type CSSProperties } from "react";

import { ATRIBUTO_DO_GUARDADO } from "../contexts/ProvedorDeGravacao";
import { conferirFaixa } from "../kit/ranges";
import { AjudaDaMedida, TECLA_DA_AJUDA } from "./AjudaDaMedida";

// A labelled measure: the text is passed on as typed, and a value that is
// no number or lies outside the plausible range is marked, never refused.
// The number is read as its unit reads it (lerNumero): the section that
// sends it reads it with the same unit. A field that starts with a value
// (`inicial`) selects it whole when it takes the focus while it still holds
// it, so typing replaces it ("40", not "10040"); while it holds just that, it
// is nothing typed for the change-of-patient question. `origem` says,
// under the field, where the value shown came from (the patient's weighing).
// The help of `ajuda` is out of the Tab order, so that Tab goes from field to
// field of the form; F1 in the field opens and closes it, Esc closes it.
export function CampoNumerico({
  rotulo,
  unidade,
  valor,
  aoMudar,
  dica,
  largura,
  texto,
  medida,
  ajuda,
  inicial,
  origem,
}: {
  rotulo: string;
  unidade?: string;
  valor: string;
  aoMudar: (texto: string) => void;
  dica?: string;
  largura?: CSSProperties["width"];
  texto?: boolean;
  medida?: string;
  ajuda?: string;
  inicial?: string;
  origem?: string;
}) {
  const id = useId();
  // The click that gave the focus would put the caret back in the text.
  const selecionado = useRef(false);
  const mensagem = conferirFaixa(valor, medida, texto, unidade);
  const [ajudaAberta, setAjudaAberta] = useState(false);
  return (
    <label className="campo" title={dica} htmlFor={id}>
      <span>
        {rotulo}
        {unidade && (
          <>
            {" "}
            <small>({unidade})</small>
          </>
        )}
        {ajuda && (
          <AjudaDaMedida medida={ajuda} doCampo={{ aberta: ajudaAberta, alternar: () => setAjudaAberta((a) => !a) }} />
        )}
      </span>
      <input
        id={id}
        inputMode={texto ? "text" : "decimal"}
        value={valor}
        onChange={(e) => aoMudar(e.target.value)}
        onKeyDown={(e) => {
          if (!ajuda || e.ctrlKey || e.metaKey || e.altKey) return;
          if (e.key === TECLA_DA_AJUDA) {
            e.preventDefault();
            setAjudaAberta((a) => !a);
          } else if (e.key === "Escape" && ajudaAberta) {
            setAjudaAberta(false);
          }
        }}
        aria-keyshortcuts={ajuda ? TECLA_DA_AJUDA : undefined}
        onFocus={(e) => {
          if (inicial === undefined || valor !== inicial) return;
          e.currentTarget.select();
          selecionado.current = true;
        }}
        onMouseUp={(e) => {
          if (selecionado.current) e.preventDefault();
          selecionado.current = false;
        }}
        style={largura === undefined ? undefined : { width: largura }}
        className={mensagem ? "invalido" : undefined}
        aria-invalid={mensagem ? true : undefined}
        // Its starting value is nothing typed for a patient.
        {...(inicial !== undefined && { [ATRIBUTO_DO_GUARDADO]: inicial })}
      />
      {mensagem && <small className="erro-campo">{mensagem}</small>}
      {origem && <small className="origem-campo">{origem}</small>}
    </label>
  );
}

// The same input for a table cell, without a label; the message is also
// its tooltip.
export function CampoDaTabela({
  valor,
  aoMudar,
  medida,
  dica,
}: {
  valor: string;
  aoMudar: (texto: string) => void;
  medida?: string;
  dica?: string;
}) {
  const mensagem = conferirFaixa(valor, medida, false);
  return (
    <>
      <input
        inputMode="decimal"
        value={valor}
        onChange={(e) => aoMudar(e.target.value)}
        title={mensagem ?? dica}
        className={mensagem ? "invalido" : undefined}
        aria-invalid={mensagem ? true : undefined}
      />
      {mensagem && <small className="erro-campo">{mensagem}</small>}
    </>
  );
}
