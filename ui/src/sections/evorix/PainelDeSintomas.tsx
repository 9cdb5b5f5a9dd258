import { invocar } from "../../bridge/bridge";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { useAcao, useComando } from "../../kit/command_hooks";
import { agoraLocal } from "../../kit/dates";
import { formatarValor } from "../../kit/numbers";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import { AcoesDeGuardar } from "./AcoesDeGuardar";
import { EscolhaDeNota } from "./EscolhaDeNota";
import { useRascunho } from "../../kit/drafts";
import { useConfirmarPaciente, useDonoDosDados } from "../../kit/accepted_patient";
import { FAIXAS_DE_SINTOMA, ITENS_DE_SINTOMA, paresParaComparar, SINTOMAS_VAZIOS, ultimosSintomas } from "./evorix";
import type { AvaliacaoDosSintomas, History, Sintomas } from "./types";

// "Sintomas de hoje": four scores of the last four weeks, read against the
// last stored ones.
export function PainelDeSintomas({ nome }: { nome: string }) {
  // Kept for the accepted patient while other sections are used, and typed
  // for the change-of-patient question; another patient accepted starts
  // blank, a new spelling of the same one does not.
  const [sintomas, setSintomas, marcarGuardado] = useRascunho<Sintomas>(
    "evorix.sintomas",
    SINTOMAS_VAZIOS,
    undefined,
    useDonoDosDados(nome),
  );
  const confirmarPaciente = useConfirmarPaciente(nome);
  const { dados: historia } = useComando<History>("ler_historico", { nome });
  const { dados: avaliacao } = useComando<AvaliacaoDosSintomas>("avaliar_sintomas", { sintomas });
  const guardados = ultimosSintomas(historia);
  const { pares, campos } = paresParaComparar(sintomas, guardados);
  const lidas = useComando<(string | null)[]>("mudancas_de_sintomas", { itens: pares });
  const mudancas = lidas.emDia ? lidas.dados : null;
  const { executar, estado } = useAcao();

  // The answer is matched back by position; one for other pairs (typed
  // before, or of the patient before) is not read.
  const mudancaDe = (campo: keyof Sintomas) => {
    if (!mudancas || mudancas.length !== campos.length) return null;
    const i = campos.indexOf(campo);
    return i < 0 ? null : mudancas[i];
  };

  // Stored, the scores stay on screen to be read, and are no longer unsaved.
  const guardar = () =>
    executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      await invocar("guardar_sintomas", { nome: paraQuem, sintomas, data: agoraLocal() });
      marcarGuardado();
      return null;
    });

  const acoes = (avaliacao?.items.length ?? 0) > 0 && nome.trim() !== "" && (
    <AcoesDeGuardar aoLimpar={() => setSintomas(SINTOMAS_VAZIOS)} aoGuardar={() => void guardar()} />
  );

  return (
    <Painel titulo="Sintomas de hoje" acao={acoes}>
      <Aviso estado={estado} />
      <p className="nota">
        De 0 a 10 nas últimas quatro semanas, com 0 sem nenhum e 10 o pior imaginável. É a escala que os estudos de
        quorlane usam, e a comparação entre consultas só significa alguma coisa a partir de dois pontos de diferença.
      </p>
      <table className="segmentos">
        <thead>
          <tr>
            <th>Sintoma</th>
            <th className="num">Hoje</th>
            <th>Leitura</th>
            {guardados && <th className="num">{guardados.data}</th>}
          </tr>
        </thead>
        <tbody>
          {ITENS_DE_SINTOMA.map((item) => {
            const avaliado = avaliacao?.items.find((i) => i.key === item.chave);
            const mudanca = mudancaDe(item.campo);
            const guardado = guardados?.valores.get(item.chave);
            return (
              <tr key={item.campo}>
                <td>{item.rotulo}</td>
                <td className="num">
                  <EscolhaDeNota
                    rotulo={item.rotulo}
                    valor={sintomas[item.campo]}
                    aoMudar={(nota) => setSintomas((s) => ({ ...s, [item.campo]: nota }))}
                  />
                </td>
                <td>
                  {avaliado ? FAIXAS_DE_SINTOMA[avaliado.band] : "não perguntado"}
                  {mudanca && <small> · {mudanca}</small>}
                </td>
                {guardados && <td className="num">{guardado === undefined ? "—" : formatarValor(guardado, "")}</td>}
              </tr>
            );
          })}
        </tbody>
      </table>
      {avaliacao && avaliacao.notes.length > 0 && (
        <ul className="avisos">
          {avaliacao.notes.map((n) => (
            <li key={n}>{n}</li>
          ))}
        </ul>
      )}
      {nome.trim() === "" && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
    </Painel>
  );
}
