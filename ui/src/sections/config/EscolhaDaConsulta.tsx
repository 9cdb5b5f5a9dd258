// Pieces shared by the panels that edit one text per kind of visit (first
// visit or return) against a factory text.
import { useComando } from "../../kit/command_hooks";

// The factory text of the chosen kind and the text shown: the stored one,
// or the factory one while nothing is stored. Both kinds are asked at once,
// so a switch never shows the other kind's factory text.
export function useTextoDaConsulta(
  comando: string,
  retorno: boolean,
  guardadoDaPrimeira: string,
  guardadoDoRetorno: string,
): { fabrica: string | null; mostrado: string } {
  const daPrimeira = useComando<string>(comando, { retorno: false });
  const doRetorno = useComando<string>(comando, { retorno: true });
  const fabrica = (retorno ? doRetorno : daPrimeira).dados;
  const guardado = retorno ? guardadoDoRetorno : guardadoDaPrimeira;
  return { fabrica, mostrado: guardado !== "" ? guardado : (fabrica ?? "") };
}

export function EscolhaDaConsulta({
  nome,
  rotulos,
  retorno,
  aoMudar,
}: {
  nome: string;
  rotulos: readonly [string, string];
  retorno: boolean;
  aoMudar: (retorno: boolean) => void;
}) {
  return (
    <div className="modo-consulta" role="radiogroup">
      <label>
        <input type="radio" name={nome} checked={!retorno} onChange={() => aoMudar(false)} />
        {rotulos[0]}
      </label>
      <label>
        <input type="radio" name={nome} checked={retorno} onChange={() => aoMudar(true)} />
        {rotulos[1]}
      </label>
    </div>
  );
}

// "Guardar" and the button that puts the factory text back, disabled while
// that text has not arrived or is already there.
export function AcoesDoTexto({
  guardar,
  podeGuardar,
  aoGuardar,
  voltar,
  podeVoltar,
  aoVoltar,
}: {
  guardar: string;
  podeGuardar: boolean;
  aoGuardar: () => void;
  voltar: string;
  podeVoltar: boolean;
  aoVoltar: () => void;
}) {
  return (
    <div className="acoes">
      <button type="button" disabled={!podeGuardar} onClick={aoGuardar}>
        {guardar}
      </button>
      <button type="button" className="secundario" disabled={!podeVoltar} onClick={aoVoltar}>
        {voltar}
      </button>
    </div>
  );
}
