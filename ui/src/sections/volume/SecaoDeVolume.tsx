import { invocar } from "../../bridge/bridge";
import { copiarTexto } from "../../kit/clipboard";
import { useAcao, useComando } from "../../kit/command_hooks";
import { agoraLocal } from "../../kit/dates";
import { useRascunho } from "../../kit/drafts";
import { formatarNumero, formatarValor, lerNumero } from "../../kit/numbers";
import { useConfirmarPaciente, useDonoDosDados } from "../../kit/accepted_patient";
import { useForaDoEsperado, type CampoConferido, type ValorForaDoEsperado } from "../../kit/ranges";
import { usePergunta } from "../../widgets/DialogoDePergunta";
import { Aviso } from "../../widgets/Aviso";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { diferencaEmTexto } from "../../widgets/exam_texts";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import { DesenhoDaPerna } from "./DesenhoDaPerna";
import {
  LEITURAS_DO_VOLUME,
  linhaDaPlanilha,
  pernaParaEnviar,
  textoDaSuperficie,
  type PernaCalculada,
  type VolumeDasPernas,
} from "./leg_volume";
import "./volume.css";

export type PropsDaSecaoDeVolume = { nome: string };

const COMPRIMENTO_INICIAL = "100";

export function SecaoDeVolume({ nome }: PropsDaSecaoDeVolume) {
  // Kept for the patient while other sections are used; once stored it is
  // no longer unsaved, though it stays on screen.
  const [medidas, setMedidas, marcarGuardado] = useRascunho("volume", {
    comprimento: COMPRIMENTO_INICIAL,
    direita: "",
    esquerda: "",
  });
  const { comprimento, direita, esquerda } = medidas;
  const setComprimento = (t: string) => setMedidas((m) => ({ ...m, comprimento: t }));
  const setDireita = (t: string) => setMedidas((m) => ({ ...m, direita: t }));
  const setEsquerda = (t: string) => setMedidas((m) => ({ ...m, esquerda: t }));
  const acao = useAcao();
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));
  const confirmarPaciente = useConfirmarPaciente(nome);
  // Each circumference is checked as the length is: "370" typed for 37
  // would make a leg of its own.
  const foraDoEsperado = useForaDoEsperado([
    { rotulo: "Comprimento medido", valor: comprimento, unidade: "cm", medida: "limbLengthCm" },
    ...camposDasCircunferencias("Direita", direita),
    ...camposDasCircunferencias("Esquerda", esquerda),
  ]);

  const pernas = { direita: pernaParaEnviar(direita, comprimento), esquerda: pernaParaEnviar(esquerda, comprimento) };
  const { dados: volume, erro } = useComando<VolumeDasPernas>("calcular_volume_pernas", pernas);
  const calculadas: [string, PernaCalculada][] = [];
  if (volume?.right) calculadas.push(["Direita", volume.right]);
  if (volume?.left) calculadas.push(["Esquerda", volume.left]);

  const copiar = () =>
    acao.executar("Copiado para a planilha.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      await copiarTexto(linhaDaPlanilha(paraQuem, volume));
    });
  const guardar = () =>
    acao.executar("Guardado no histórico.", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      if (!(await antesDeGuardar.confirmarValores(foraDoEsperado))) return null;
      const r = await invocar("guardar_volume_de_pernas", { nome: paraQuem, ...pernas, data: agoraLocal() });
      marcarGuardado();
      return r;
    });

  return (
    <div className="colunas colunas-largas">
      <Painel titulo="Medidas">
        <p className="nota">
          Uma circunferência por linha, da raiz da coxa para o tornozelo, a intervalos iguais. O comprimento é a
          distância entre a primeira e a última medida.
        </p>
        <CampoNumerico
          rotulo="Comprimento medido"
          unidade="cm"
          medida="limbLengthCm"
          inicial={COMPRIMENTO_INICIAL}
          valor={comprimento}
          aoMudar={setComprimento}
        />
        <div className="duas-colunas">
          <TextoDaPerna rotulo="Direita" valor={direita} aoMudar={setDireita} foraDoEsperado={foraDoEsperado} />
          <TextoDaPerna rotulo="Esquerda" valor={esquerda} aoMudar={setEsquerda} foraDoEsperado={foraDoEsperado} />
        </div>
      </Painel>
      <Painel
        titulo="Volume estimado"
        acao={
          calculadas.length > 0 && (
            <div className="acoes">
              <button type="button" className="secundario" onClick={copiar}>
                Copiar para planilha
              </button>
              <button type="button" className="secundario" onClick={guardar}>
                Guardar no histórico
              </button>
            </div>
          )
        }
      >
        <Aviso estado={acao.estado} />
        {antesDeGuardar.dialogo}
        {erro && <p className="avisos">{erro}</p>}
        {calculadas.length === 0 && (
          <p className="pendente">Informe pelo menos duas circunferências de uma perna e o comprimento medido.</p>
        )}
        {calculadas.map(([lado, perna]) => (
          <LinhaDoLaudo
            key={lado}
            rotulo={`Perna ${lado.toLowerCase()}`}
            valor={formatarValor(perna.volumeCm3, "cm³")}
            nota={textoDaSuperficie(perna)}
            destaque
          />
        ))}
        {volume?.totalCm3 != null && (
          <LinhaDoLaudo rotulo="Total" valor={formatarValor(volume.totalCm3, "cm³")} medida="volume_pernas" />
        )}
        {volume?.asymmetry && (
          <LinhaDoLaudo
            rotulo="Diferença entre as pernas"
            valor={diferencaEmTexto(volume.asymmetry, "cm³", 0)}
            nota={LEITURAS_DO_VOLUME[volume.asymmetry.level]}
            destaque={volume.asymmetry.level === "relevant"}
            medida="volume_diferenca"
          />
        )}
        {calculadas.length > 0 && (
          <>
            <div className="desenho-pernas">
              {calculadas.map(([lado, perna]) => (
                <DesenhoDaPerna key={lado} limb={perna} titulo={lado} />
              ))}
            </div>
            <TabelaDosSegmentos direita={volume?.right ?? null} esquerda={volume?.left ?? null} />
          </>
        )}
        <p className="nota">
          Método dos troncos de cone, com π. Cada par de circunferências vizinhas forma um tronco, e o volume é a soma
          deles.
        </p>
      </Painel>
    </div>
  );
}

// The circumferences of one leg as fields to check: one per line that holds
// a number, named by its side and line.
function camposDasCircunferencias(lado: string, texto: string): CampoConferido[] {
  return texto.split("\n").flatMap((linha, i) =>
    lerNumero(linha) === null
      ? []
      : [{ rotulo: rotuloDaLinha(lado, i), valor: linha, unidade: "cm", medida: "circumferenceCm" }],
  );
}

const rotuloDaLinha = (lado: string, i: number) => `${lado}, linha ${i + 1}`;

function TextoDaPerna({
  rotulo,
  valor,
  aoMudar,
  foraDoEsperado,
}: {
  rotulo: string;
  valor: string;
  aoMudar: (t: string) => void;
  foraDoEsperado: readonly ValorForaDoEsperado[];
}) {
  const marcados = foraDoEsperado.filter((v) => v.rotulo.startsWith(`${rotulo}, linha `));
  return (
    <label className="campo">
      <span>
        {`${rotulo} `}
        <small>(cm por linha)</small>
      </span>
      <textarea
        rows={8}
        value={valor}
        onChange={(e) => aoMudar(e.target.value)}
        className={marcados.length > 0 ? "invalido" : undefined}
        aria-invalid={marcados.length > 0 ? true : undefined}
      />
      {marcados.map((v) => (
        <small key={v.rotulo} className="erro-campo">
          {`${v.rotulo.slice(rotulo.length + 2)} (${v.valor} cm): ${v.mensagem}`}
        </small>
      ))}
    </label>
  );
}

function TabelaDosSegmentos({ direita, esquerda }: { direita: PernaCalculada | null; esquerda: PernaCalculada | null }) {
  const linhas = Math.max(direita?.segments.length ?? 0, esquerda?.segments.length ?? 0);
  const celula = (perna: PernaCalculada | null, i: number) => {
    const s = perna?.segments[i];
    return s ? formatarNumero(s.volumeCm3, 0) : "—";
  };
  return (
    <details className="convertidos">
      <summary>Volume de cada segmento</summary>
      <table className="segmentos">
        <thead>
          <tr>
            <th>Segmento</th>
            <th className="num">Direita (cm³)</th>
            <th className="num">Esquerda (cm³)</th>
          </tr>
        </thead>
        <tbody>
          {Array.from({ length: linhas }, (_, i) => (
            <tr key={i}>
              <td>{i + 1}</td>
              <td className="num">{celula(direita, i)}</td>
              <td className="num">{celula(esquerda, i)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </details>
  );
}
